// DatabaseManager's request routines and the frame every request runs in.
#include "platform/core/log.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "workshop/database_manager.h"
#include "workshop/workshop_endpoint.h"

#include <utility>

namespace destruct {

/// Input blocked and service controls hidden for the request's life, and its "Processing..." notice.
/// Also undone when the routine is abandoned (the map flow stops the client's routines when a map is
/// played), so a stopped request never leaves the screen blocked nor its notice up for good.
struct DatabaseManager::Frame {
    DatabaseManager& dm;
    bool block, hideServices;
    bool answered = false;
    Line notice = Line::None;

    Frame(DatabaseManager& d, bool blockInput, bool hide) : dm(d), block(blockInput), hideServices(hide) {
        if (block && dm.blockScreen) dm.blockScreen->setActive(true);
        if (hideServices) dm.HideServs(false);
    }
    void processing(Line line) {
        notice = line;
        if (line == Line::Account) dm.LogerMssg(kProcessing, false, false);
        if (line == Line::Status) dm.ThrowMessage(kProcessing, false, false, 3);
    }
    /// The request completed: the service controls come back before its reply is handled.
    void restoreServices() {
        if (hideServices && !answered) dm.HideServs(true);
        answered = true;
    }
    ~Frame() {
        if (dm.destroying()) return;
        if (!answered) dropNotice();
        restoreServices();
        if (block && dm.blockScreen) dm.blockScreen->setActive(false);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

  private:
    static constexpr const char* kProcessing = "Processing...";
    void dropNotice() {
        // Only stopping all of the client's routines abandons a request, and the status line's pending
        // hide goes with them: the line hides now. The account line has no timer; a later message stays.
        if (notice == Line::Status && dm.UserSenderMssg) dm.UserSenderMssg->entity().setActive(false);
        if (notice == Line::Account && dm.UserMssg && dm.UserMssg->text == kProcessing)
            dm.UserMssg->entity().setActive(false);
    }
};

namespace {
// Also serves as a marker: failed() compares a request's error with this text to recognise a
// request that was never sent.
constexpr const char* kNoServer = "no workshop server address is set";
}

std::shared_ptr<HttpRequest> DatabaseManager::post(const char* script, const FormFields& fields) {
    if (host.empty()) {
        // Said once: tests and headless runs without a server would otherwise repeat it for every request.
        static bool told = false;
        if (!std::exchange(told, true)) log::warn(std::string("workshop: ") + kNoServer + "; requests fail");
        // Callers wait on the result without a null check, so this path must also return a
        // request; it then fails through failed() like any other.
        return HttpClient::refused(kNoServer);
    }
    // Host and script are joined with nothing between them; the script constants begin with a
    // slash, so host should not end with one. The CA file is read anew for each request, unlike
    // host.
    HttpPost p{host + script, fields, WorkshopEndpoint::current().caFile};
    return scene()->system<HttpClient>().post(p);
}

FormFields DatabaseManager::credentials() const {
    return {{"Login", nickname}, {"Password", password}};
}

// Callers handle the body only when this returns false. Line::None keeps the failure off the
// screen.
bool DatabaseManager::failed(const HttpRequest& r, Line line) {
    if (r.outcome() == HttpOutcome::Ok) return false;
    // A missing server address was already logged by post(), so it is not logged again for each
    // request.
    if (r.error() != kNoServer) log::error(r.error());
    const bool network = r.outcome() == HttpOutcome::NetworkError;
    const std::string head = network ? "Network ERROR" : "Server ERROR";
    if (line == Line::Account) LogerMssg(head, true, true);
    // The status line also gives the cause after the colon, while the account line shows only the
    // heading. The 3 selects ThrowMessage's default time, 4 seconds here.
    if (line == Line::Status) ThrowMessage(head + ":" + r.error(), true, true, 3);
    return true;
}

Routine DatabaseManager::Registration() {
    Frame frame(*this, true, true);
    auto r = post(kUserStart, {{"Login", nickname}, {"Password", password}, {"Registrate", "true"}});
    frame.processing(Line::Account);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Account)) onRegisterReply(r->body());
}

Routine DatabaseManager::Login(bool delay) {
    if (delay) co_await waitRealSeconds(2);
    Frame frame(*this, true, true);
    auto r =
        post(kUserStart,
             {{"Login", nickname}, {"Password", password}, {"Registrate", "false"}, {"Device", "Android"}});
    frame.processing(Line::Account);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Account)) onLoginReply(r->body(), delay);
}

Routine DatabaseManager::GetMap(int slot) {
    Frame frame(*this, true, true);
    FormFields f = credentials();
    f.insert(f.end(), {{"Asker", "getusersmap"}, {"Slot", std::to_string(slot)}});
    auto r = post(kUserController, f);
    frame.processing(Line::Status);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Status)) onLoadSlotReply(r->body());
}

Routine DatabaseManager::Sender(std::string tosend, int slot, bool reset) {
    Frame frame(*this, true, true);
    FormFields f = credentials();
    f.insert(f.end(), {{"Asker", "setusersmap"},
                       {"Map", tosend},
                       {"Slot", std::to_string(slot)},
                       {"Reset", reset ? "1" : "0"}});
    auto r = post(kUserController, f);
    frame.processing(Line::Status);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Status)) onUploadReply(r->body(), tosend.empty());
}

Routine DatabaseManager::SetMapAvailability(int slot, int availability) {
    Frame frame(*this, true, true);
    FormFields f = credentials();
    f.insert(f.end(), {{"Asker", "setusersmapavailability"},
                       {"Availability", std::to_string(availability)},
                       {"Slot", std::to_string(slot)}});
    auto r = post(kUserController, f);
    frame.processing(Line::Status);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Status)) onAvailabilityReply(r->body());
}

Routine DatabaseManager::GetMapsAmount() {
    // Runs silently at every scene start; it gives the service controls back at its end like the others.
    Frame frame(*this, true, true);
    auto r = post(kUserController, {{"Asker", "getusersamount"}});
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::None)) onCountReply(r->body());
}

Routine DatabaseManager::RandomMap(int slot) {
    Frame frame(*this, true, true);
    const int filter = filterParams ? filterParams->index() : 0;
    const std::string params = std::to_string(filter) + "/" + (filter == 2 ? "1" : "0");
    auto r = post(kUserController, {{"Asker", "getrandommap3"},
                                    {"ID", std::to_string(userID)},
                                    {"Slot", std::to_string(slot)},
                                    {"Params", params}});
    frame.processing(Line::Status);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Status)) onRandomMapReply(r->body());
}

Routine DatabaseManager::RateMapServer(int val) {
    // Neither blocks the screen nor hides the service controls: only its notice is framed.
    Frame frame(*this, false, false);
    FormFields f = credentials();
    f.insert(f.end(), {{"Asker", "ratemap"}, {"Slot", std::to_string(val)}, {"Map", mapownerdata}});
    auto r = post(kUserController, f);
    frame.processing(Line::Account);
    co_await waitFor(r->completion());
    frame.restoreServices();
    if (!failed(*r, Line::Account)) onVoteReply(r->body());
}

// Sender makes its own copy of map, so the reference only has to stay valid during this call.
void DatabaseManager::SendMap(const std::string& map, int slot, bool reset) {
    startRoutine(Sender(map, slot, reset));
}
void DatabaseManager::LoadMapString(int slot) {
    startRoutine(GetMap(slot));
}
void DatabaseManager::SetMapAvailable(int slot, int availability) {
    startRoutine(SetMapAvailability(slot, availability));
}
void DatabaseManager::GetMapsAvailable() {
    startRoutine(GetMapsAmount());
}
void DatabaseManager::GetRandomMap(int startFrom) {
    startRoutine(RandomMap(startFrom));
}

} // namespace destruct
