// Fuzz targets by name: each takes any bytes and must neither crash, hang nor leak on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace destruct::fuzz {

using FuzzEntry = void (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;
    FuzzEntry run;
};

/// Every target linked into this program.
std::vector<FuzzTarget>& fuzzTargets();
/// The target of that name, or null.
const FuzzTarget* findFuzzTarget(const std::string& name);

/// The input as text, byte for byte.
inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A condition every input must keep; breaking it is a finding like a crash.
inline void require(bool ok) {
    if (!ok) std::abort();
}

/// Registers a target from a static initialiser.
inline bool registerFuzzTarget(const char* name, FuzzEntry run) {
    fuzzTargets().push_back({name, run});
    return true;
}

} // namespace destruct::fuzz
