// A workshop server on loopback for tests, over real TLS, on SQLite or on a real PostgreSQL.
#pragma once

#include "server/workshop_server.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace destruct::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A PostgreSQL 15 cluster in a temp dir, started once for the test binary and stopped at its end.
class Postgres {
  public:
    // The running cluster, or nullptr (with why set) when its programs are not installed.
    static Postgres* shared(std::string* why);
    // A cluster of the caller's own, for a test that stops and starts it; nullptr (with why set) when
    // it cannot be started.
    static std::unique_ptr<Postgres> own(std::string* why);
    // A fresh, empty database's URL.
    std::string freshDatabase();
    // Stops it as an operator would (fast shutdown: clients are cut off), and starts it again.
    bool stop();
    bool start();
    // Freezes every process of the cluster (SIGSTOP), or lets them go on: a database that keeps its
    // connections and never answers.
    bool freeze(bool frozen);
    // A URL of the cluster's default database.
    std::string url() const;
    ~Postgres();

  private:
    Postgres() = default;
    std::string dir_, bin_;
    int port_ = 0;
    int databases_ = 0;
};

struct Reply {
    int status = 0; // HTTP status; 0 when no HTTP reply came
    std::string body;
};

class TestServer {
  public:
    // backend "sqlite", "postgresql" (a fresh database in the shared cluster) or a PostgreSQL URL; on failure
    // server() is null and error() says why. threads 0: the server's own default.
    // adjust, when given, changes the configuration last (the HTTP limits, say).
    explicit TestServer(const std::string& backend, server::LoginLimits limits = {}, bool seeded = false,
                        int threads = 8, const std::function<void(server::ServerConfig&)>& adjust = {});

    server::WorkshopServer* server() { return server_.get(); }
    const std::string& error() const { return error_; }
    const std::string& storeUrl() const { return storeUrl_; }
    const std::string& certFile() const { return cert_; }
    int port() const { return server_->port(); }

    // Posts a URL-encoded form (fields encoded and joined in order) to "/databaser/" + script.
    Reply post(const std::string& script, const Fields& fields);
    // Posts a body as it stands.
    Reply postRaw(const std::string& script, const std::string& body,
                  const std::string& type = "application/x-www-form-urlencoded");

    // Registers and logs in; returns the account id from "Logged|id" (-1 on failure).
    int account(const std::string& nick, const std::string& pass);

  private:
    std::string dir_, cert_, storeUrl_, error_;
    std::unique_ptr<server::WorkshopServer> server_;
};

// The server program of this build on a free loopback port, its certificate and log in dir; killed
// with the object.
class ServerProgram {
  public:
    // fileLimit > 0: no file of the process may grow past that many bytes, as on a full disk.
    ServerProgram(const std::string& dir, const std::string& storeUrl, long fileLimit = 0);
    ~ServerProgram() { kill(); }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    int port() const { return port_; } // 0 when it did not start (see dir/server.log)
    std::string caFile() const { return dir_ + "/workshop-cert.pem"; }
    // Still running (it has not crashed or exited).
    bool alive();
    // SIGKILL, and waits for it.
    void kill();

  private:
    std::string dir_;
    int pid_ = -1, port_ = 0;
};

std::string formEncode(const Fields& fields);

// A map text that the game's check accepts: n block records and an environment tail.
std::string mapText(int records, int seed, const std::string& tail = "%0/98");

} // namespace destruct::test
