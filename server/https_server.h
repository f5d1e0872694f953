// The workshop server's HTTP layer: HTTPS over Boost.Beast and Asio, event-driven, with every limit
// on a request in our hands.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace destruct::server {

// What one request may cost before it is refused.
struct HttpLimits {
    std::size_t maxBody = 1024 * 1024;      // bytes as they arrive (no coding is decoded): 413
    std::size_t maxHeaderBytes = 16 * 1024; // the request line and every header line: 431
    std::size_t maxHeaderFields = 64;       // 431
    int requestSeconds = 10;                // handshake and whole request, or the next kept-alive one
    int replySeconds = 5;                   // writing the reply
    int connectionsPerAddress = 64;         // more from one address are closed unanswered
    int maxConnections = 20000;             // more in all are closed unanswered
};

struct HttpRequest {
    std::string path;
    std::string contentType;
    std::string body;
    std::string address; // the peer's IP address as text
};

struct HttpReply {
    int status = 200;
    std::string body;
};

// Runs on one of the request threads; may block (a store, a password hash).
using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

struct HttpsConfig {
    std::string address = "127.0.0.1";
    int port = 0; // 0: a free port
    std::string certFile, keyFile;
    int requestThreads = 64; // handlers running at once
    HttpLimits limits;
};

class HttpsServer {
  public:
    // Reads the certificate, binds and starts serving POST requests through handler; nothing, with
    // error set, when any of that fails.
    static std::unique_ptr<HttpsServer> start(const HttpsConfig& config, HttpHandler handler,
                                              std::string* error);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port() const;
    // Serves until stop().
    void wait();
    // Safe to call from a signal handler: it only sets a flag that the server looks at often.
    void stop();

    struct Impl;

  private:
    explicit HttpsServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace destruct::server
