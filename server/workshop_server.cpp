// The workshop server: the two scripts behind the HTTPS layer, with the store and accounts.
#include "server/workshop_server.h"

#include "server/protocol.h"
#include "server/seed.h"
#include "server/store.h"
#include "workshop/nickname_rules.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace destruct::server {

struct WorkshopServer::Impl {
    std::unique_ptr<Store> store;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Protocol> protocol;
    std::unique_ptr<HttpsServer> https;
};

namespace {

constexpr const char* kUserstart = "/databaser/userstart.php";
constexpr const char* kUsercontroller = "/databaser/usercontroller.php";

HttpReply handle(Protocol& protocol, const HttpRequest& request) {
    bool userstart = request.path == kUserstart;
    if (!userstart && request.path != kUsercontroller) return {404, ""};
    if (request.contentType.rfind("application/x-www-form-urlencoded", 0) != 0) return {415, "WrongInput"};
    try {
        return {200, userstart ? protocol.userstart(request.body, request.address)
                               : protocol.usercontroller(request.body, request.address)};
    } catch (const std::exception& e) {
        std::cerr << "destruct-server: request failed: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "destruct-server: request failed\n";
    }
    return {500, "ServerError"};
}

} // namespace

std::unique_ptr<WorkshopServer> WorkshopServer::start(const ServerConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<WorkshopServer> {
        if (error) *error = why;
        return nullptr;
    };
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
    HttpsConfig https{
        config.address, config.port, config.certFile, config.keyFile, std::max(config.threads, 2),
        config.http};
    Protocol& protocol = *impl->protocol;
    impl->https = HttpsServer::start(
        https, [&protocol](const HttpRequest& request) { return handle(protocol, request); }, error);
    if (!impl->https) return nullptr;
    return std::unique_ptr<WorkshopServer>(new WorkshopServer(std::move(impl)));
}

WorkshopServer::WorkshopServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WorkshopServer::~WorkshopServer() {
    impl_->https.reset();
}

int WorkshopServer::port() const {
    return impl_->https->port();
}

void WorkshopServer::wait() {
    impl_->https->wait();
}

void WorkshopServer::stop() {
    impl_->https->stop();
}

} // namespace destruct::server
