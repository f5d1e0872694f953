// The community a fresh store starts with: seed accounts, their public maps and votes, from assets.
#pragma once

#include "server/store.h"

#include <string>

namespace destruct::server {

// When the store has no account yet, creates the seed file's accounts (each with a random password
// that is never kept, so nobody can log in as them), their maps and the votes between them.
// Throws std::runtime_error naming the file and the field when the seed file is unusable.
void seedIfEmpty(Store& store, const std::string& seedFile);

} // namespace destruct::server
