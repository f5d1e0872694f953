// One HTTPS connection of the workshop server: its TLS handshake and requests, each within the limits.
#pragma once

#include "server/https_server.h"

// Asio's awaitable uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

namespace destruct::server {

// Open connections in all and per address.
class ConnectionCount {
  public:
    // False when address (or the server) has all the connections it may have; otherwise the
    // connection counts until leave().
    bool enter(const std::string& address, const HttpLimits& limits);
    void leave(const std::string& address);
    // Requests read whole and not yet answered: a stopping server waits for them.
    void beginRequest() { ++inFlight_; }
    void endRequest() { --inFlight_; }
    int inFlight() const { return inFlight_.load(); }

  private:
    std::atomic<int> inFlight_{0};
    std::mutex mutex_;
    std::unordered_map<std::string, int> perAddress_;
    int total_ = 0;
};

// What every connection shares; it outlives them all.
struct SessionContext {
    boost::asio::ssl::context& tls;
    boost::asio::thread_pool& workers;
    const HttpHandler& handler;
    const HttpLimits& limits;
    ConnectionCount& connections;
};

// Serves one accepted connection until it closes, its deadline passes or a request is refused.
boost::asio::awaitable<void> serveConnection(SessionContext& context, boost::asio::ip::tcp::socket socket);

} // namespace destruct::server
