// The PostgreSQL back end through libpqxx, for several server processes sharing one database.
#pragma once

#include "server/store.h"

namespace destruct::server {

std::unique_ptr<Store> openPgStore(const std::string& url);

} // namespace destruct::server
