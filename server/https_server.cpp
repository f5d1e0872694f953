// HTTPS over Boost.Beast: a few event threads hold every connection, request threads run handlers.
#include "server/https_server.h"

#include "server/https_session.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

namespace destruct::server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

struct HttpsServer::Impl {
    HttpsConfig config;
    HttpHandler handler;
    net::ssl::context tls{net::ssl::context::tls_server};
    ConnectionCount connections;
    std::unique_ptr<net::thread_pool> workers;
    std::unique_ptr<SessionContext> sessions;
    // Destroyed first of what it serves: the connections it still holds go with it, and they use
    // everything above.
    std::unique_ptr<net::io_context> io = std::make_unique<net::io_context>();
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<net::steady_timer> watch;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    int port = 0;
};

namespace {

// TLS 1.2 and 1.3 only, the certificate chain and key as PEM files, as the server always read them.
bool setUpTls(net::ssl::context& tls, const HttpsConfig& config, std::string* error) {
    SSL_CTX* ctx = tls.native_handle();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx,
                        SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // An idle connection gives its read and write buffers back: 2,000 slow clients cost little.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(ctx, config.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, config.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        if (error) *error = "cannot read the certificate " + config.certFile + " or key " + config.keyFile;
        return false;
    }
    return true;
}

bool bindListener(HttpsServer::Impl& impl, std::string* error) {
    boost::system::error_code ec;
    auto address = net::ip::make_address(impl.config.address, ec);
    if (ec) {
        if (error) *error = "cannot listen on " + impl.config.address + ": not an IP address";
        return false;
    }
    tcp::endpoint at(address, static_cast<unsigned short>(impl.config.port));
    impl.acceptor = std::make_unique<tcp::acceptor>(*impl.io);
    impl.acceptor->open(at.protocol(), ec);
    if (!ec) impl.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) impl.acceptor->bind(at, ec);
    // The system's full backlog: a crowd connecting at once waits in it instead of being dropped.
    if (!ec) impl.acceptor->listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error)
            *error = "cannot listen on " + impl.config.address + ":" + std::to_string(impl.config.port) +
                     ": " + ec.message();
        return false;
    }
    impl.port = impl.acceptor->local_endpoint().port();
    return true;
}

net::awaitable<void> acceptLoop(HttpsServer::Impl& impl) {
    net::steady_timer pause(*impl.io);
    for (;;) {
        boost::system::error_code ec;
        tcp::socket socket = co_await impl.acceptor->async_accept(
            net::make_strand(*impl.io), net::redirect_error(net::use_awaitable, ec));
        if (ec == net::error::operation_aborted) co_return;
        if (ec) {
            // Out of file descriptors or the like: try again shortly instead of spinning.
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(net::redirect_error(net::use_awaitable, ec));
            continue;
        }
        auto executor = socket.get_executor();
        net::co_spawn(executor, serveConnection(*impl.sessions, std::move(socket)), net::detached);
    }
}

// Once stopping, the requests already read get their answers (within a grace of a whole request's
// deadline), then the event threads end; idle connections are simply closed.
void drainThenStop(HttpsServer::Impl& impl, std::chrono::steady_clock::time_point giveUp) {
    if (impl.connections.inFlight() == 0 || std::chrono::steady_clock::now() >= giveUp)
        return impl.io->stop();
    impl.watch->expires_after(std::chrono::milliseconds(20));
    impl.watch->async_wait(
        [&impl, giveUp](const boost::system::error_code&) { drainThenStop(impl, giveUp); });
}

// stop() may run in a signal handler, which can only set a flag: the event threads look at it.
void watchForStop(HttpsServer::Impl& impl) {
    impl.watch->expires_after(std::chrono::milliseconds(50));
    impl.watch->async_wait([&impl](const boost::system::error_code&) {
        if (!impl.stopping.load()) return watchForStop(impl);
        boost::system::error_code ignored;
        impl.acceptor->close(ignored);
        drainThenStop(impl, std::chrono::steady_clock::now() +
                                std::chrono::seconds(impl.config.limits.requestSeconds +
                                                     impl.config.limits.replySeconds));
    });
}

// Handshakes are the event threads' heaviest work: enough of them that a busy machine still gives
// them their share of the cores.
int eventThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8);
}

} // namespace

std::unique_ptr<HttpsServer> HttpsServer::start(const HttpsConfig& config, HttpHandler handler,
                                                std::string* error) {
    // A client that hangs up mid-reply must not end the process that serves it.
    std::signal(SIGPIPE, SIG_IGN);
    auto impl = std::make_unique<Impl>();
    impl->config = config;
    impl->handler = std::move(handler);
    if (!setUpTls(impl->tls, config, error) || !bindListener(*impl, error)) return nullptr;
    impl->workers =
        std::make_unique<net::thread_pool>(static_cast<std::size_t>(std::max(config.requestThreads, 1)));
    impl->sessions = std::make_unique<SessionContext>(
        SessionContext{impl->tls, *impl->workers, impl->handler, impl->config.limits, impl->connections});
    impl->watch = std::make_unique<net::steady_timer>(*impl->io);
    Impl& i = *impl;
    net::co_spawn(*impl->io, acceptLoop(i), net::detached);
    watchForStop(i);
    for (int t = eventThreads(); t > 0; --t)
        impl->threads.emplace_back([&i] { i.io->run(); });
    return std::unique_ptr<HttpsServer>(new HttpsServer(std::move(impl)));
}

HttpsServer::HttpsServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpsServer::~HttpsServer() {
    stop();
    wait();
    // Handlers still queued are dropped; one running finishes, and its connection is closed below.
    impl_->workers->stop();
    impl_->workers->join();
    impl_->watch.reset();
    impl_->acceptor.reset();
    impl_->io.reset();
}

int HttpsServer::port() const {
    return impl_->port;
}

void HttpsServer::wait() {
    for (auto& t : impl_->threads)
        if (t.joinable()) t.join();
}

void HttpsServer::stop() {
    impl_->stopping.store(true);
}

} // namespace destruct::server
