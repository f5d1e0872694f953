// The console's `pref get|set|has|del`: reads and writes the preference store as the game would.
#include "platform/scene/console.h"
#include "platform/scene/reflection.h"
#include "platform/store/pref_store.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace destruct {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

/// NaN and infinities are no default a script can mean.
float finiteNumber(const std::string& w) {
    float v = detail::parseArg<float>(w);
    if (!std::isfinite(v)) throw ConsoleError("expected a finite number, got \"" + w + "\"");
    return v;
}

// Arguments are the operation, the key, the kind and then a value, which for `get` is the default.
// With "volume" missing or holding a float, `pref get volume int 5` prints 5, because getters
// don't convert between kinds.
void cmdPref(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 2) return con.error("usage: pref get|set|has|del KEY [int|float|string] [VALUE]");
    PrefStore& p = PrefStore::current();
    const std::string& op = a[0];
    const std::string& key = a[1];
    // Yields an empty string past the end of the arguments, which `get` takes as no kind given.
    auto kindOf = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    try {
        if (op == "get") {
            std::string kind = kindOf(2);
            json v;
            if (kind.empty()) {
                // The stored kind picks the getter, since a mismatched one would return its
                // default: getInt on a stored 0.5 gives 0.
                switch (p.kind(key)) {
                case PrefStore::Kind::Int:
                    v = p.getInt(key);
                    break;
                case PrefStore::Kind::Float:
                    v = p.getFloat(key);
                    break;
                case PrefStore::Kind::String:
                    v = p.getString(key);
                    break;
                // `v` stays null, so a missing key prints a null value instead of raising an
                // error.
                case PrefStore::Kind::None:
                    break;
                }
            } else if (kind == "int")
                v = p.getInt(key, a.size() > 3 ? detail::parseArg<int>(a[3]) : 0);
            else if (kind == "float")
                v = p.getFloat(key, a.size() > 3 ? finiteNumber(a[3]) : 0.0f);
            else if (kind == "string")
                v = p.getString(key, a.size() > 3 ? a[3] : "");
            else
                return con.error("pref: unknown kind " + kind);
            con.print(ojson{{"pref", key}, {"value", v}});
        } else if (op == "set") {
            if (a.size() < 3) return con.error("usage: pref set KEY int|float|string [VALUE]");
            std::string kind = a[2];
            // With no value given, `pref set KEY string` stores an empty string, and `has` then
            // reports true.
            std::string value = a.size() > 3 ? a[3] : "";
            bool kept = false;
            if (kind == "int")
                kept = p.setInt(key, detail::parseArg<int>(value));
            else if (kind == "float")
                kept =
                    p.setFloat(key, detail::parseArg<float>(value)); // raw: a stored NaN is a value to test
            else if (kind == "string")
                kept = p.setString(key, value);
            else
                return con.error("pref: unknown kind " + kind);
            // An in-memory store accepts the write, so `kept` alone would hide that the value is
            // lost at exit; it can still be read back until then.
            if (!kept || !p.keepsWrites()) con.error("pref " + key + ": the value could not be saved");
        } else if (op == "has") {
            con.print(ojson{{"pref", key}, {"value", p.has(key)}});
        } else if (op == "del") {
            // Deleting an absent key counts as success, because the DELETE completes without
            // matching a row.
            if (!p.remove(key) || !p.keepsWrites())
                con.error("pref " + key + ": the change could not be saved");
        } else {
            con.error("pref: unknown operation " + op);
        }
    } catch (const std::exception& e) {
        // If parsing a number throws, setInt or setFloat has not been called yet, so the old value
        // remains.
        con.error(std::string("pref ") + key + ": " + e.what());
    }
}

// Initialising this constant registers the command during static initialisation, so no explicit
// call is needed.
const bool kRegistered = Console::addCommand("pref", cmdPref);

} // namespace
} // namespace destruct
