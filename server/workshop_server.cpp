// The HTTPS side of the workshop server over cpp-httplib.
#include "server/workshop_server.h"

#include "server/protocol.h"
#include "server/seed.h"
#include "server/store.h"
#include "workshop/nickname_rules.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <thread>

namespace destruct::server {

// cpp-httplib listens with a backlog of 5: a crowd connecting at once overflows it, and the kernel
// drops their handshakes until the clients try again a second or more later. A full-size backlog
// lets the accept thread catch up instead.
class Listener : public httplib::SSLServer {
  public:
    using SSLServer::SSLServer;
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

struct WorkshopServer::Impl {
    std::unique_ptr<Store> store;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Protocol> protocol;
    std::unique_ptr<Listener> http;
    std::thread thread;
    int port = 0;
};

namespace {

void route(httplib::SSLServer& http, const char* path,
           std::function<std::string(std::string_view, const std::string&)> handle) {
    http.Post(path, [handle = std::move(handle)](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
            res.status = 415;
            res.set_content("WrongInput", "text/plain; charset=utf-8");
            return;
        }
        res.set_content(handle(req.body, req.remote_addr), "text/plain; charset=utf-8");
    });
}

void setUp(WorkshopServer::Impl& impl, const ServerConfig& config) {
    auto& http = *impl.http;
    int threads = std::max(config.threads, 2);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_payload_max_length(WorkshopServer::kMaxBody);
    // A connection holds a request thread while it is kept open: keep that short so that idle
    // clients cannot hold every thread, and a new connection soon finds one.
    http.set_keep_alive_max_count(20);
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(config.readTimeoutSeconds, 0);
    http.set_write_timeout(config.readTimeoutSeconds, 0);
    Protocol& p = *impl.protocol;
    route(http, "/databaser/userstart.php",
          [&p](std::string_view body, const std::string& from) { return p.userstart(body, from); });
    route(http, "/databaser/usercontroller.php",
          [&p](std::string_view body, const std::string& from) { return p.usercontroller(body, from); });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            std::cerr << "destruct-server: request failed: " << e.what() << "\n";
        } catch (...) {
            std::cerr << "destruct-server: request failed\n";
        }
        res.status = 500;
        res.set_content("ServerError", "text/plain; charset=utf-8");
    });
}

} // namespace

std::unique_ptr<WorkshopServer> WorkshopServer::start(const ServerConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<WorkshopServer> {
        if (error) *error = why;
        return nullptr;
    };
    // A client that hangs up mid-reply must not end the process that serves it.
    std::signal(SIGPIPE, SIG_IGN);
    auto impl = std::make_unique<Impl>();
    try {
        impl->store = openStore(config.storeUrl);
        if (!config.seedFile.empty()) seedIfEmpty(*impl->store, config.seedFile);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    NicknameRule rule = config.nicknameRule
                            ? config.nicknameRule
                            : NicknameRule([](std::string_view n) { return nicknameProblem(n); });
    // Each hash takes 19 MiB: four at a time bound a crowd of logins to under 80 MB.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    int hashThreads = config.hashThreads > 0 ? config.hashThreads : std::clamp(cores / 2, 1, 4);
    impl->accounts = std::make_unique<Accounts>(*impl->store, config.limits, rule, hashThreads);
    impl->protocol = std::make_unique<Protocol>(*impl->store, *impl->accounts);
    impl->http = std::make_unique<Listener>(config.certFile.c_str(), config.keyFile.c_str());
    if (!impl->http->is_valid())
        return fail("cannot read the certificate " + config.certFile + " or key " + config.keyFile);
    setUp(*impl, config);
    if (config.port == 0) {
        impl->port = impl->http->bind_to_any_port(config.address);
        if (impl->port <= 0) return fail("cannot listen on " + config.address);
    } else {
        if (!impl->http->bind_to_port(config.address, config.port))
            return fail("cannot listen on " + config.address + ":" + std::to_string(config.port));
        impl->port = config.port;
    }
    impl->http->widenBacklog();
    httplib::SSLServer* http = impl->http.get();
    impl->thread = std::thread([http] { http->listen_after_bind(); });
    // stop() only reaches a server that has begun listening: wait for that before handing it out.
    while (!http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<WorkshopServer>(new WorkshopServer(std::move(impl)));
}

WorkshopServer::WorkshopServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WorkshopServer::~WorkshopServer() {
    stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int WorkshopServer::port() const {
    return impl_->port;
}

void WorkshopServer::wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

void WorkshopServer::stop() {
    impl_->http->stop();
}

} // namespace destruct::server
