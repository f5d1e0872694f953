// The workshop server the game runs for itself on loopback when no workshop host is set.
#pragma once

#include "server/workshop_server.h"

#include <memory>
#include <string>

namespace destruct::server {

struct EmbeddedServer {
    std::unique_ptr<WorkshopServer> server;
    std::string baseUrl; // "https://127.0.0.1:PORT"
    std::string caFile;  // the self-signed certificate the client is to trust
};

// Starts the server on a free loopback port with its SQLite store "workshop.sqlite3" and its
// self-signed certificate (made on first start) in dataDir, seeded from seedFile. On failure the
// server is empty and error says why.
EmbeddedServer startEmbedded(const std::string& dataDir, const std::string& seedFile, std::string* error);

} // namespace destruct::server
