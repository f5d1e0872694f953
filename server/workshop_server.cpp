// The workshop server: the two scripts behind the HTTPS layer, with the store and accounts.
#include "server/workshop_server.h"

#include "platform/core/log.h"
#include "server/form.h"
#include "server/protocol.h"
#include "server/seed.h"
#include "server/store.h"
#include "workshop/nickname_rules.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

namespace destruct::server {

// Builds the workshop service and answers its HTTPS requests. Startup runs in dependency order:
// the store is opened and seeded, accounts are built on it, the protocol on both, and the HTTPS
// server comes last, so no request arrives before the rest exists. Each request then goes through
// handleAndLog to handle, which picks one of two scripts by path and turns exceptions into a
// reply. The members are destroyed in reverse order, the store last.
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
    // Only the start is compared, so a header with a trailing "; charset=UTF-8" still passes.
    if (request.contentType.rfind("application/x-www-form-urlencoded", 0) != 0) return {415, "WrongInput"};
    // An exception becomes a plain 500 here; its text goes to the log and not to the client.
    try {
        return {200, userstart ? protocol.userstart(request.body, request.address)
                               : protocol.usercontroller(request.body, request.address)};
    } catch (const std::exception& e) {
        log::error("request from " + request.address + " to " + request.path + " failed: " + e.what());
    } catch (...) {
        log::error("request from " + request.address + " to " + request.path + " failed");
    }
    return {500, "ServerError"};
}

/// What a request asks, for the log, never more than a short word: "register" or "login" at userstart,
/// the Asker at usercontroller. Nothing else of the body (a password, a map) is ever written.
std::string requestKind(const HttpRequest& request) {
    // The body is parsed again just for the log, apart from the protocol's own reading, so a body
    // that does not parse still gets its line.
    auto form = Form::parse(request.body);
    if (!form) return "-";
    if (request.path == kUserstart) return form->one("Registrate") == "true" ? "register" : "login";
    std::string asker = form->one("Asker").value_or("-");
    // The value comes from the client, so one with blanks, line breaks or over 32 characters is
    // logged as "?" and cannot break up the line. The unsigned char matters: isalnum is undefined
    // for negative values.
    bool word =
        !asker.empty() && asker.size() <= 32 &&
        std::all_of(asker.begin(), asker.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    return word ? asker : "?";
}

/// One log line a request: who, what, the answer and how long it took.
HttpReply handleAndLog(Protocol& protocol, const HttpRequest& request, log::Level level) {
    auto began = std::chrono::steady_clock::now();
    HttpReply reply = handle(protocol, request);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    log::write(level, request.address + " POST " + request.path + " " + requestKind(request) + " " +
                          std::to_string(reply.status) + " " + took);
    return reply;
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
    // With 12 cores, 12 / 2 = 6 is cut to 4; hardware_concurrency may return 0 when it cannot
    // tell, which becomes 1.
    int hashThreads = config.hashThreads > 0 ? config.hashThreads : std::clamp(cores / 2, 1, 4);
    impl->accounts = std::make_unique<Accounts>(*impl->store, config.limits, rule, hashThreads);
    impl->protocol = std::make_unique<Protocol>(*impl->store, *impl->accounts);
    HttpsConfig https{
        config.address, config.port, config.certFile, config.keyFile, std::max(config.threads, 2),
        config.http};
    // The handler keeps this reference for as long as the server runs. Moving impl into the
    // WorkshopServer below moves only the pointer, so the Protocol stays where it is.
    Protocol& protocol = *impl->protocol;
    impl->https = HttpsServer::start(
        https,
        [&protocol, level = config.requestsAtDebug ? log::Level::Debug : log::Level::Info](
            const HttpRequest& request) { return handleAndLog(protocol, request, level); },
        error);
    if (!impl->https) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<WorkshopServer>(new WorkshopServer(std::move(impl)));
}

WorkshopServer::WorkshopServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WorkshopServer::~WorkshopServer() {
    // The server goes first, while the protocol its handler refers to is still alive.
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
