// Test fixture: the game scene with its workshop client pointed at a real server on loopback.
#include "workshop/game_server_fixture.h"

#include "platform/net/http_client.h"
#include "platform/scene/entity.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "workshop/workshop_endpoint.h"

#include <chrono>
#include <thread>

namespace destruct::test {

// Points the game scene at a real server on loopback and drives both from the test. The
// constructor sets the shared endpoint and also the host of the client that already exists, and
// the destructor clears the endpoint again. Requests made through the client finish only while
// frames run, so settle() builds on runUntil(), whereas ask() and publish() post to the server
// directly and need no frames.
GameWithServer::GameWithServer(bool seeded) : server("sqlite", {}, seeded) {
    EXPECT_TRUE(server.server()) << server.error();
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());
    WorkshopEndpoint::current() = {base, server.certFile()};
    // The client took its address when the scene was built, before the server existed.
    client().host = base;
}

GameWithServer::~GameWithServer() {
    // The endpoint outlives the fixture, so without this a later test would inherit the address of
    // a server that is gone.
    WorkshopEndpoint::current() = {};
}

bool GameWithServer::runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first frame, so one that already holds runs no frames.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void GameWithServer::settle() {
    HttpClient& http = scene().system<HttpClient>();
    ASSERT_TRUE(runUntil([&] { return http.inFlight() == 0; })) << "a request did not finish";
    // No request in flight does not yet mean that the scene has acted on the reply, hence two more
    // frames.
    frames(2);
}

void GameWithServer::logInThroughForm(const std::string& nick, const std::string& pass) {
    client().nickT->setText(nick);
    client().passT->setText(pass);
    client().Logining(true);
    settle();
}

std::string GameWithServer::ask(const std::string& nick, const Fields& fields) {
    Fields f{{"Login", nick}, {"Password", kPass}};
    f.insert(f.end(), fields.begin(), fields.end());
    return server.post("usercontroller.php", f).body;
}

void GameWithServer::publish(const std::string& nick, const std::string& map) {
    EXPECT_EQ(ask(nick, {{"Asker", "setusersmap"}, {"Map", map}, {"Slot", "0"}, {"Reset", "0"}}), "Sent");
    EXPECT_EQ(ask(nick, {{"Asker", "setusersmapavailability"}, {"Availability", "1"}, {"Slot", "0"}}),
              "Sent");
}

std::string GameWithServer::statusText() const {
    DatabaseManager* dm = DatabaseManager::instance.get();
    return dm && dm->UserSenderMssg ? dm->UserSenderMssg->text : "";
}

bool GameWithServer::statusShown() const {
    DatabaseManager* dm = DatabaseManager::instance.get();
    return dm && dm->UserSenderMssg && dm->UserSenderMssg->entity().activeInHierarchy();
}

} // namespace destruct::test
