// Test fixture: the assembled game scene whose workshop client talks to a real server (SQLite store)
// over TLS on loopback, with helpers to log in through the account form and to ask the server directly.
#pragma once

#include "builder/builder_fixture.h"
#include "server/server_fixture.h"
#include "workshop/database_manager.h"

#include <functional>
#include <string>

namespace destruct::test {

class GameWithServer : public EditorScene {
  protected:
    explicit GameWithServer(bool seeded = false);
    ~GameWithServer() override;

    DatabaseManager& client() { return *DatabaseManager::instance; }
    /// Runs frames (with a little wall time each) until `done` holds, at most 20 s; false on the time-out.
    bool runUntil(const std::function<bool()>& done);
    /// Runs frames until no web request of the scene is in flight and the replies are handled.
    void settle();
    /// Types the pair into the account form and presses Log in, as the player does; waits for the reply.
    void logInThroughForm(const std::string& nick, const std::string& pass);
    /// The server's own answer to an account request of `nick` (password "secret1").
    std::string ask(const std::string& nick, const Fields& fields);
    /// Puts `map` into the account's slot 0 and makes it public, straight through the protocol.
    void publish(const std::string& nick, const std::string& map);
    std::string statusText() const;
    bool statusShown() const;

    static constexpr const char* kPass = "secret1";
    TestServer server;
};

} // namespace destruct::test
