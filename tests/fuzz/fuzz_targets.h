// Fuzz targets by name: each takes any bytes and must neither crash, hang nor leak on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

/// Registers a target from a static initialiser.
inline bool registerFuzzTarget(const char* name, FuzzEntry run) {
    fuzzTargets().push_back({name, run});
    return true;
}

} // namespace destruct::fuzz
