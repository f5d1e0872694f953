// The workshop server: the two scripts over HTTPS on its own threads, with its store and accounts.
#pragma once

#include "server/accounts.h"

#include <memory>
#include <string>

namespace destruct::server {

struct ServerConfig {
    std::string address = "127.0.0.1";
    int port = 0; // 0: a free port, chosen when the server starts
    std::string certFile, keyFile;
    std::string storeUrl; // "sqlite:PATH" or "postgresql://..."
    std::string seedFile; // community maps for a fresh store; empty: none
    // A connection holds one request thread from its TLS handshake to its close, so there are threads
    // for as many connections as a busy server has open at once.
    int threads = 1024;
    // How long one read or write may wait: a connection that says nothing for this long, even before
    // its TLS handshake, is closed and its thread freed.
    int readTimeoutSeconds = 5;
    int hashThreads = 0; // of them, how many may hash a password at once; 0: half the cores, 1 to 4
    LoginLimits limits;
    NicknameRule nicknameRule; // empty: the game's own nickname rules
};

class WorkshopServer {
  public:
    static constexpr std::size_t kMaxBody = 1024 * 1024;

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
