// The SQLite back end: one file in WAL mode, each write committed before the call returns.
#pragma once

#include "server/store.h"

namespace destruct::server {

std::unique_ptr<Store> openSqliteStore(const std::string& path);

} // namespace destruct::server
