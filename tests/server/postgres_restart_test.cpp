// The workshop server on a PostgreSQL that is stopped and started under it: requests fail as server
// errors while it is down and succeed again, without restarting the server, once it is back.
#include "server/server_fixture.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// One row of the table that the test sends twice, first with the database down and then with it
// back, so both passes use identical input. The label only goes into failure messages.
struct Request {
    const char* what;
    const char* script;
    Fields fields;
};

TEST(ServerPostgresRestart, RequestsFailAsServerErrorsThenSucceedAgain) {
    std::string why;
    // This test needs a cluster of its own: stopping the shared one would take the database away
    // from other tests in the same process.
    auto pg = Postgres::own(&why);
    // Only a missing installation skips the test. A cluster that is installed but does not start
    // falls through to the assertion and fails.
    if (!pg && why.find("not installed") != std::string::npos) GTEST_SKIP() << why;
    ASSERT_TRUE(pg) << why;
    TestServer ws(pg->freshDatabase());
    ASSERT_TRUE(ws.server()) << ws.error();
    const int id = ws.account("Restarted", "secret1");
    ASSERT_GT(id, 0);
    const std::string map = mapText(51, 1);
    const Fields auth = {{"Login", "Restarted"}, {"Password", "secret1"}};
    auto with = [&auth](Fields more) {
        Fields f = auth;
        f.insert(f.end(), more.begin(), more.end());
        return f;
    };
    // The order matters on the second pass: publish and load work on slot 2, which upload fills
    // just before them. Register uses a new name, so its later "Registred" also shows that the
    // failed attempt left no account behind.
    const std::vector<Request> requests = {
        {"count", "usercontroller.php", {{"Asker", "getusersamount"}}},
        {"login", "userstart.php", with({{"Registrate", "false"}, {"Device", "Android"}})},
        {"register",
         "userstart.php",
         {{"Login", "Newcomer"}, {"Password", "secret1"}, {"Registrate", "true"}}},
        {"upload", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", map}, {"Slot", "2"}, {"Reset", "0"}})},
        {"publish", "usercontroller.php",
         with({{"Asker", "setusersmapavailability"}, {"Availability", "1"}, {"Slot", "2"}})},
        {"load", "usercontroller.php", with({{"Asker", "getusersmap"}, {"Slot", "2"}})},
        {"random map",
         "usercontroller.php",
         {{"Asker", "getrandommap3"}, {"ID", "-1"}, {"Slot", "1"}, {"Params", "0/0"}}},
    };

    ASSERT_TRUE(pg->stop());
    for (const Request& r : requests) {
        Reply reply = ws.post(r.script, r.fields);
        EXPECT_EQ(reply.status, 500) << r.what << " while PostgreSQL is down: " << reply.body;
        EXPECT_EQ(reply.body, "ServerError") << r.what;
    }

    ASSERT_TRUE(pg->start());
    // Six bodies for seven requests: the random map reply is checked for its status only. Count is
    // still "0" here although an account exists, because this pass has not yet uploaded and
    // published the map; the loop at the end expects "1".
    const std::vector<std::string> expected = {
        "0",         "Logged|" + std::to_string(id),
        "Registred", "Sent",
        "Sent",      "0|0|1|0|0%" + map.substr(0, map.find('%')) + "%0%0/98"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        Reply reply = ws.post(requests[i].script, requests[i].fields);
        EXPECT_EQ(reply.status, 200) << requests[i].what << " once PostgreSQL is back: " << reply.body;
        if (i < expected.size()) {
            EXPECT_EQ(reply.body, expected[i]) << requests[i].what;
        }
    }

    // Restarted between two requests: the pooled connections are all dead, and the next request is
    // served on a fresh one.
    ASSERT_TRUE(pg->stop());
    ASSERT_TRUE(pg->start());
    // Repeating the request shows that recovery holds past the first reply.
    for (int i = 0; i < 3; ++i) {
        Reply reply = ws.post(requests[0].script, requests[0].fields);
        EXPECT_EQ(reply.status, 200) << "request " << i << " after a quiet restart: " << reply.body;
        EXPECT_EQ(reply.body, "1");
    }
}

} // namespace
} // namespace destruct::test
