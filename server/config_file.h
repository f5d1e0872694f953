// The server's config file: each command-line option as a `key = value` line, read before the command line.
#pragma once

#include <string>
#include <vector>

namespace destruct::server {

/// Where an operator's settings live unless `--config FILE` says otherwise.
inline constexpr const char* kDefaultConfigFile = "/etc/destruct-server.conf";

/// Appends to `args` the command-line words the file at `path` stands for ("port = 8443" gives "--port",
/// "8443"; "no-seed = yes" gives "--no-seed"). Blank lines and lines starting with # are skipped. False,
/// with `error` naming the file, the line and what is wrong, for an unknown key, a line without "=", a
/// file that cannot be read, or one that holds a password (a store URL with one) while others than its
/// owner may read it.
bool readConfigFile(const std::string& path, std::vector<std::string>& args, std::string& error);

/// True when a store URL carries a password ("postgresql://user:secret@host/db" or "password=" in it).
bool storeUrlHasPassword(const std::string& url);

} // namespace destruct::server
