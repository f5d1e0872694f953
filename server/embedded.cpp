// Starts the game's own workshop server.
#include "server/embedded.h"

#include "server/certificate.h"

#include <filesystem>

namespace destruct::server {

EmbeddedServer startEmbedded(const std::string& dataDir, const std::string& seedFile, std::string* error) {
    EmbeddedServer out;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // The data dir holds the store with password hashes and the certificate's key: the owner's only.
    std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, ec);
    ServerConfig config;
    config.certFile = dataDir + "/workshop-cert.pem";
    config.keyFile = dataDir + "/workshop-key.pem";
    config.storeUrl = "sqlite:" + dataDir + "/workshop.sqlite3";
    config.seedFile = seedFile;
    // One player: a few request threads and one password hash at a time are plenty.
    config.threads = 4;
    config.hashThreads = 1;
    config.requestsAtDebug = true;
    if (!ensureSelfSigned(config.certFile, config.keyFile, error)) return out;
    out.server = WorkshopServer::start(config, error);
    if (!out.server) return out;
    out.baseUrl = "https://127.0.0.1:" + std::to_string(out.server->port());
    out.caFile = config.certFile;
    return out;
}

} // namespace destruct::server
