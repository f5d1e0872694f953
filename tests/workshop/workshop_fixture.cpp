// Workshop client fixture: scripted TLS server (cpp-httplib) with a fresh self-signed certificate.
#include "workshop/workshop_fixture.h"

#include "game/workshop_ui.h"
#include "platform/net/http_client.h"
#include "platform/scene/entity.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "server/raw_tls_peer.h"
#include "support/run_game.h"
#include "ui/widget_builder.h"
#include "workshop/workshop_endpoint.h"

#include <httplib.h>

#include <chrono>
#include <deque>
#include <thread>

namespace destruct::test {

namespace {

// Decodes one name or value of a form body: "a%2Bb+c" becomes "a+b c". A '%' with fewer than two
// characters after it is copied as it stands, so "5%" stays "5%".
std::string percentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            // The two characters after '%' are read as one hexadecimal byte, so "%41" gives 'A'.
            // The index then moves on by two, and the loop's own step passes the last digit.
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits at '&' and '=' before decoding, so an encoded separator stays inside its value:
// "a=1&b=x%26y" gives {a, 1} and {b, x&y}. Order and repeated names are kept, and an empty body
// gives no fields.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t from = 0;
    // `from` may equal the size after a trailing '&'; substr accepts that position and the result
    // is one last pair with empty name and value.
    while (from <= body.size() && !body.empty()) {
        size_t end = body.find('&', from);
        std::string pair = body.substr(from, end == std::string::npos ? std::string::npos : end - from);
        size_t eq = pair.find('=');
        // Without '=' the whole piece is the name and the value is empty.
        out.emplace_back(percentDecoded(pair.substr(0, eq)),
                         eq == std::string::npos ? "" : percentDecoded(pair.substr(eq + 1)));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return out;
}

} // namespace

// Returns the first field of that name. The marker lets a test tell an absent field from one sent
// with an empty value.
std::string SeenRequest::field(const std::string& name) const {
    for (auto& [k, v] : fields)
        if (k == name) return v;
    return "<missing>";
}

struct ScriptedServer::Impl {
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    // Guards `replies` and `seen`, which the server's request handler and the test's thread both
    // use.
    std::mutex mutex;
    std::deque<std::pair<std::string, int>> replies;
    std::vector<SeenRequest> seen;
};

// The order matters: the certificate files must exist before the server loads them, the route is
// set before listening starts, and binding comes before the thread so that the port is known when
// the constructor returns.
ScriptedServer::ScriptedServer() : impl_(std::make_unique<Impl>()) {
    const std::string dir = makeTempDir();
    makeLocalhostCertificate(dir);
    // The certificate is self-signed, so the same file serves as the CA file a client needs to
    // accept this server.
    caFile_ = dir + "/cert.pem";
    impl_->server = std::make_unique<httplib::SSLServer>(caFile_.c_str(), (dir + "/key.pem").c_str());
    // The handler and the thread hold this plain pointer. It stays valid because the Impl lives on
    // the heap and the destructor joins the thread before the Impl goes.
    Impl* impl = impl_.get();
    // One request a connection, so stopping never waits for an idle client connection to time out.
    impl->server->set_keep_alive_max_count(1);
    // A path outside this pattern does not reach the handler, so it is not recorded and uses up no
    // scripted reply.
    impl->server->Post(R"(/databaser/[a-z]+\.php)",
                       [impl](const httplib::Request& req, httplib::Response& res) {
                           // Held for the whole handler, so recording a request and taking its
                           // reply are one step and the n-th request seen gets the n-th reply
                           // queued.
                           std::lock_guard lock(impl->mutex);
                           impl->seen.push_back({req.path, formFields(req.body)});
                           std::pair<std::string, int> r{"", 200};
                           if (!impl->replies.empty()) {
                               r = impl->replies.front();
                               impl->replies.pop_front();
                           }
                           res.status = r.second;
                           res.set_content(r.first, "text/plain; charset=utf-8");
                       });
    port_ = impl->server->bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    while (!impl->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stop() makes the listening call return, which lets join() finish. The thread must be joined
// before its std::thread is destroyed, or the program would terminate.
ScriptedServer::~ScriptedServer() {
    impl_->server->stop();
    impl_->thread.join();
}

// One queue serves all script paths: replies go out in the order requests arrive, whichever script
// they name.
void ScriptedServer::reply(const std::string& body, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies.emplace_back(body, status);
}

// Returns a copy made under the lock, so a test can walk it while the server goes on recording.
std::vector<SeenRequest> ScriptedServer::seen() {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

namespace {
// These own the stores, while setCurrent gets plain pointers. They outlive the fixture that made
// them and are replaced when the next one is constructed.
std::unique_ptr<PrefStore> g_prefs;
std::unique_ptr<CredentialStore> g_credentials;
} // namespace

WorkshopClientTest::WorkshopClientTest() {
    g_prefs = PrefStore::inMemory();
    PrefStore::setCurrent(g_prefs.get());
    g_credentials = CredentialStore::inMemory();
    CredentialStore::setCurrent(g_credentials.get());
    // The `server` member is already listening when this body runs, so its port is known. The host
    // is spelled "localhost" because the certificate is made for that name, not for 127.0.0.1.
    WorkshopEndpoint::current() = {"https://localhost:" + std::to_string(server.port()), server.caFile()};
}

// Runs before the members and the base class are destroyed, so the links to the recorder and the
// pointers to the stores are dropped first and the next test starts without them.
WorkshopClientTest::~WorkshopClientTest() {
    WorkshopMapFlow::link.clear();
    WorkshopEditor::link.clear();
    WorkshopEndpoint::current() = {};
    CredentialStore::setCurrent(nullptr);
    PrefStore::setCurrent(nullptr);
}

// Builds the widgets on the first call and returns the same client afterwards. `hooks` is null
// until then, and the status and account readers below need this call to have been made.
DatabaseManager& WorkshopClientTest::client() {
    if (client_) return *client_;
    scene().beginBuild();
    Entity* canvas = entity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();
    client_ = buildWorkshopUi(scene(), canvas);
    ui::findNamed(canvas, "AccountWindow")->setActive(true);
    hooks = entity("Hooks")->add<HookRecorder>();
    scene().endBuild();
    // Linked before the first frame runs, so whatever the start step passes to the hooks is
    // already recorded.
    WorkshopMapFlow::link.set(*hooks, *hooks);
    WorkshopEditor::link.set(*hooks, *hooks);
    frames(1);
    return *client_;
}

// The condition is tested before the first frame and ahead of the deadline, so one that already
// holds runs no frame and one met by the last frame still counts.
bool WorkshopClientTest::runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The assertion leaves only this function when it fails; the calling test carries on. The extra
// frame lets routines handle a reply that has just come in.
void WorkshopClientTest::settle() {
    HttpClient& http = scene().system<HttpClient>();
    ASSERT_TRUE(runUntil([&] { return http.inFlight() == 0; })) << "a request did not finish";
    frames(1);
}

bool WorkshopClientTest::statusShown() const {
    return client_->UserSenderMssg && client_->UserSenderMssg->entity().activeInHierarchy();
}

// Reads the text whether or not the line is showing, so a test can check a notice after it has
// disappeared.
std::string WorkshopClientTest::statusText() const {
    return client_->UserSenderMssg ? client_->UserSenderMssg->text : "";
}

std::string WorkshopClientTest::accountText() const {
    return client_->UserMssg ? client_->UserMssg->text : "";
}

DESTRUCT_REGISTER_COMPONENT(HookRecorder);

} // namespace destruct::test
