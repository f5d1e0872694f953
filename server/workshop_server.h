// The workshop server: the two scripts over HTTPS on its own threads, with its store and accounts.
#pragma once

#include "server/accounts.h"
#include "server/https_server.h"

#include <memory>
#include <string>

namespace destruct::server {

struct ServerConfig {
    std::string address = "127.0.0.1";
    int port = 0; // 0: a free port, chosen when the server starts
    std::string certFile, keyFile;
    std::string storeUrl; // "sqlite:PATH" or "postgresql://..."
    std::string seedFile; // community maps for a fresh store; empty: none
    // Requests worked on at once (a store query, a password check); connections cost no thread. A
    // thread waiting its turn to hash a password holds its place, so there are enough that a crowd of
    // logins (1,000 players after a restart) leaves room for everyone else's requests.
    int threads = 1024;
    HttpLimits http;
    int hashThreads = 0; // of them, how many may hash a password at once; 0: half the cores, 1 to 4
    LoginLimits limits;
    NicknameRule nicknameRule; // empty: the game's own nickname rules
    // Each request's log line (address, path, kind, status, time): an operator's info; the game's own
    // embedded server keeps them for its debug log.
    bool requestsAtDebug = false;
};

class WorkshopServer {
  public:
    // Opens the store (creating, migrating and seeding it), binds and starts serving; nothing, with
    // error set, when any of that fails.
    static std::unique_ptr<WorkshopServer> start(const ServerConfig& config, std::string* error);
    ~WorkshopServer();
    WorkshopServer(const WorkshopServer&) = delete;
    WorkshopServer& operator=(const WorkshopServer&) = delete;

    int port() const;
    // Serves until stop() is called from another thread or a signal handler's helper.
    void wait();
    void stop();

    struct Impl;

  private:
    explicit WorkshopServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace destruct::server
