// Presence flags: preference keys whose mere existence (as the empty string) means "on".
#pragma once

#include "platform/store/pref_store.h"

#include <string>

namespace destruct {

inline bool hasPresenceFlag(const std::string& key) {
    return PrefStore::current().has(key);
}

/// On writes the key as the empty string; off deletes it if it exists.
inline void setPresenceFlag(const std::string& key, bool on) {
    if (on)
        PrefStore::current().setString(key, "");
    else
        PrefStore::current().remove(key);
}

} // namespace destruct
