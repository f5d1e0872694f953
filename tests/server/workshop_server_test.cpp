// The workshop server end to end over TLS on loopback, on SQLite and on PostgreSQL alike.
#include "server/server_fixture.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace destruct::test {
namespace {

// Runs the cases once for each store named by the parameter, against a server that SetUp starts
// anew, so no test sees another's accounts or maps. Requests go as forms to two scripts:
// userstart.php registers and logs in, and usercontroller.php does the rest, choosing the action
// by its Asker field. The helpers wrap the second script and return its plain-text reply, whose
// parts are parted by % and |. upload, load, publish and vote log in with "secret1" on each call,
// so a test must first register the account with that password.
class WorkshopServerTest : public ::testing::TestWithParam<std::string> {
  protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests use ws
    // without checking that the server started.
    void SetUp() override {
        ws = std::make_unique<TestServer>(GetParam());
        // Only a PostgreSQL that is not installed skips the test. Another start failure falls
        // through to the assertion, so a broken cluster cannot pass as a skip.
        if (!ws->server() && GetParam() == "postgresql" &&
            ws->error().find("not installed") != std::string::npos)
            GTEST_SKIP() << ws->error();
        ASSERT_TRUE(ws->server()) << ws->error();
    }
    // Fields is a list of pairs and not a map, so order and repeated names reach the server as
    // given.
    Reply controller(const std::string& nick, const std::string& pass, Fields more) {
        Fields f = {{"Login", nick}, {"Password", pass}};
        f.insert(f.end(), more.begin(), more.end());
        return ws->post("usercontroller.php", f);
    }
    Reply upload(const std::string& nick, const std::string& text, const std::string& slot,
                 const char* reset = "0") {
        return controller(nick, "secret1",
                          {{"Asker", "setusersmap"}, {"Map", text}, {"Slot", slot}, {"Reset", reset}});
    }
    // The reply is the public flags of all five slots, the records, the rating and then the
    // environment tail, as in "0|1|0|1|0%records%0%1/98". An empty slot has neither records nor
    // rating and ends in "%%".
    Reply load(const std::string& nick, int slot) {
        return controller(nick, "secret1", {{"Asker", "getusersmap"}, {"Slot", std::to_string(slot)}});
    }
    // Availability 1 makes the map public, so that count, random and vote can find it; 0 withdraws
    // it.
    Reply publish(const std::string& nick, int slot, int availability) {
        return controller(nick, "secret1",
                          {{"Asker", "setusersmapavailability"},
                           {"Availability", std::to_string(availability)},
                           {"Slot", std::to_string(slot)}});
    }
    // Needs no login: the ID alone says who asks, and the tests pass -1 for someone without an
    // account. Params is a filter index and its flag, as in "2/1".
    Reply random(int id, int slot, const std::string& params) {
        return ws->post("usercontroller.php", {{"Asker", "getrandommap3"},
                                               {"ID", std::to_string(id)},
                                               {"Slot", std::to_string(slot)},
                                               {"Params", params}});
    }
    // The Slot field carries the vote here, 1 for up and 0 for down. The map is named in Map by
    // owner id, slot and nickname, as in the header that random returns.
    std::string vote(const std::string& nick, int up, const std::string& ownerRecord) {
        return controller(nick, "secret1",
                          {{"Asker", "ratemap"}, {"Slot", std::to_string(up)}, {"Map", ownerRecord}})
            .body;
    }
    // Despite the Asker's name this counts public maps: two accounts give "0" until a map is
    // published.
    std::string count() { return ws->post("usercontroller.php", {{"Asker", "getusersamount"}}).body; }

    std::unique_ptr<TestServer> ws;
};

// Keeps empty fields, so the result has one more element than the text has separators: "0|0%%"
// split at % gives "0|0", "" and "". An empty text gives one empty field, so index 0 is valid for
// any input, while higher indexes depend on the reply.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

// Each refusal has its own word, so the exact replies tell a wrong password from an unknown
// nickname and a taken nickname from a forbidden one.
TEST_P(WorkshopServerTest, AccountsRegisterLogInAndRefuse) {
    int id = ws->account("Builder", "secret1");
    EXPECT_GT(id, 0);
    auto login = [&](const std::string& nick, const std::string& pass) {
        return ws
            ->post("userstart.php",
                   {{"Login", nick}, {"Password", pass}, {"Registrate", "false"}, {"Device", "Android"}})
            .body;
    };
    // Sends no Device field, unlike login, so registration has to work without it.
    auto reg = [&](const std::string& nick, const std::string& pass) {
        return ws->post("userstart.php", {{"Login", nick}, {"Password", pass}, {"Registrate", "true"}}).body;
    };
    EXPECT_EQ(login("Builder", "secret1"), "Logged|" + std::to_string(id));
    EXPECT_EQ(login("Builder", "secret2"), "WrongPass");
    EXPECT_EQ(login("Nobody", "secret1"), "NoUser");
    EXPECT_EQ(reg("Builder", "another1"), "Exist");
    // The game's own nickname rules run again here: the form's check is only advice.
    EXPECT_EQ(reg("badminton", "secret1"), "BadNickname");
    EXPECT_EQ(reg("a|b", "secret1"), "BadNickname");
    // Five characters are too few, while the seven of "secret1" pass.
    EXPECT_EQ(reg("Shorty", "12345"), "ShortPassword");
    // The refused registration must not have left an account behind; otherwise this would log in
    // or answer WrongPass.
    EXPECT_EQ(login("badminton", "secret1"), "NoUser");
}

TEST_P(WorkshopServerTest, FiveSlotsKeepTheirTextsByteForByte) {
    ws->account("Builder", "secret1");
    std::vector<std::string> texts;
    for (int slot = 0; slot < 5; ++slot) {
        // Record count, seed and tail all vary with the slot, so mixed-up slots show. Slot 0 gets
        // 51 records, the fewest allowed, with the tail "%0/98"; slot 2 gets 53 records and no
        // tail at all.
        texts.push_back(mapText(51 + slot, slot, slot == 2 ? "" : "%" + std::to_string(slot) + "/98"));
        EXPECT_EQ(upload("Builder", texts.back(), std::to_string(slot)).body, "Sent");
    }
    EXPECT_EQ(publish("Builder", 1, 1).body, "Sent");
    EXPECT_EQ(publish("Builder", 3, 1).body, "Sent");
    for (int slot = 0; slot < 5; ++slot) {
        std::string reply = load("Builder", slot).body;
        auto fields = split(reply, '%');
        // Stops before the indexing below when the reply is too short, as an error word would be.
        ASSERT_GE(fields.size(), 3u) << reply;
        EXPECT_EQ(fields[0], "0|1|0|1|0");
        EXPECT_EQ(fields[2], "0") << "slot " << slot << " rating";
        // Field 2 holds the records; what follows the rating is the environment tail, so the two
        // give back the upload unchanged.
        std::string tail = reply.substr(fields[0].size() + fields[1].size() + fields[2].size() + 2);
        // The 2 in the offset counts the separators before the records and the rating. With 9
        // characters of flags and 1 of rating, the tail starts 12 characters plus the records'
        // length into the reply. The third separator thus stays in the tail, as it does in the
        // uploaded text.
        EXPECT_EQ(fields[1] + tail, texts[static_cast<std::size_t>(slot)]) << "slot " << slot;
    }
    EXPECT_EQ(publish("Builder", 3, 0).body, "Sent");
    // Slot 3 was withdrawn but slot 0 is loaded: the flags cover all five slots whichever one is
    // asked for.
    EXPECT_EQ(split(load("Builder", 0).body, '%')[0], "0|1|0|0|0");
    // An empty upload empties the slot; its availability can no longer be set.
    EXPECT_EQ(upload("Builder", "", "4").body, "Sent");
    EXPECT_EQ(load("Builder", 4).body, "0|1|0|0|0%%");
    EXPECT_EQ(publish("Builder", 4, 1).body, "MissingData");
}

// The editor's bounds hold on the server too: 51 to 2,000 records, or empty to clear the slot.
TEST_P(WorkshopServerTest, UploadsKeepToTheEditorsBounds) {
    ws->account("Bounded", "secret1");
    struct Case {
        int records;
        const char* reply;
    } cases[] = {{1, "MissingMap"}, {50, "MissingMap"}, {51, "Sent"}, {2000, "Sent"}, {2001, "MissingMap"}};
    // The order matters: all uploads go to slot 0, so 2,000 records must be the last accepted text
    // when the 2,001 are refused.
    for (const auto& c : cases)
        EXPECT_EQ(upload("Bounded", mapText(c.records, 1), "0").body, c.reply) << c.records << " records";
    // Compares the records alone, which come second in the reply and first in the uploaded text.
    EXPECT_EQ(split(load("Bounded", 0).body, '%')[1], split(mapText(2000, 1), '%')[0])
        << "a refused upload leaves the slot as it was";
}

TEST_P(WorkshopServerTest, CountRandomMapsAndVotes) {
    // Two accounts are needed because owners are neither served their own maps nor allowed to vote
    // on them.
    int owner = ws->account("Owner", "secret1");
    int voter = ws->account("Voter", "secret1");
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(random(voter, 1, "0/0").body, "NoMaps");
    // Slot 1 is filled but stays private throughout, for the count of 2 and for the refused vote
    // further down.
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_EQ(upload("Owner", mapText(60, slot), std::to_string(slot)).body, "Sent");
    EXPECT_EQ(publish("Owner", 0, 1).body, "Sent");
    EXPECT_EQ(publish("Owner", 2, 1).body, "Sent");
    EXPECT_EQ(count(), "2");

    // "All": publication order, the slot number counted from 1 and wrapped around.
    std::string header = std::to_string(owner) + "/0/Owner";
    std::string reply = random(voter, 1, "0/0").body;
    // After the header come the asker's own vote and the map's rating: -1 for no vote yet and 0
    // for the rating. An up vote turns "-1/0" into "1/1". The map text follows the % with its own
    // tail.
    EXPECT_EQ(reply, header + "|-1/0%" + mapText(60, 0));
    // With two public maps, number 1 gives slot 0, number 2 gives slot 2 and number 3 wraps around
    // to slot 0 again.
    EXPECT_EQ(random(voter, 3, "0/0").body, reply);
    // Only the start is compared. Both slot numbers have one digit, so the length of header fits
    // this map's header too.
    EXPECT_EQ(random(-1, 2, "0/0").body.substr(0, header.size()), std::to_string(owner) + "/2/Owner");
    // Own maps are not served to their owner.
    EXPECT_EQ(random(owner, 1, "0/0").body, "NoMaps");

    auto head = [&](int id, int slot, const std::string& params) {
        return split(random(id, slot, params).body, '%')[0];
    };
    EXPECT_EQ(vote("Voter", 1, header), "Sent%Vote counted");
    EXPECT_EQ(head(voter, 1, "0/0"), header + "|1/1");
    // A changed vote replaces the first one.
    EXPECT_EQ(vote("Voter", 0, header), "Sent%Vote counted");
    // The rating drops from 1 to -1 and not to 0, because the up vote is taken back before the
    // down vote counts: 1 - 1 - 1 = -1.
    EXPECT_EQ(head(voter, 1, "0/0"), header + "|0/-1");
    EXPECT_EQ(split(load("Owner", 0).body, '%')[2], "-1");
    // Brings the rating back to 1, which the "Best" filter and the re-upload checks below depend
    // on.
    EXPECT_EQ(vote("Voter", 1, header), "Sent%Vote counted");

    // "Best": rated above 0 only, whatever the slot number asks.
    EXPECT_EQ(head(voter, 2, "1/0"), header + "|1/1");
    // "Not rated by me": the maps the asker has not voted on, newest first.
    std::string other = std::to_string(owner) + "/2/Owner";
    // An asker without an account has no votes, so both maps qualify and slot 2, published last,
    // comes first.
    EXPECT_EQ(head(-1, 1, "2/1"), other + "|-1/0");
    EXPECT_EQ(head(voter, 1, "2/1"), other + "|-1/0");
    // The voter has voted on slot 0, which leaves one map, so number 2 wraps around to the same
    // one.
    EXPECT_EQ(head(voter, 2, "2/1"), other + "|-1/0");
    // A filter index and flag that do not belong together are refused.
    EXPECT_EQ(random(voter, 1, "2/0").body, "MissingSlot");

    EXPECT_EQ(vote("Owner", 1, header), "OwnMap%Your own maps are not rated");
    // Slot 1 does hold a map, but a private map gets the same answer as one that does not exist.
    EXPECT_EQ(vote("Voter", 1, std::to_string(owner) + "/1/Owner"), "MissingMap%No such public map");
    // Re-uploading with "Reset" 1 starts the rating over; with 0 it keeps it.
    EXPECT_EQ(upload("Owner", mapText(61, 0), "0", "0").body, "Sent");
    EXPECT_EQ(split(load("Owner", 0).body, '%')[2], "1");
    EXPECT_EQ(upload("Owner", mapText(62, 0), "0", "1").body, "Sent");
    EXPECT_EQ(split(load("Owner", 0).body, '%')[2], "0");
}

// One refused request: what labels a failure, and reply is the whole body expected. The exact text
// matters, since it shows which check refused the request.
struct BadCase {
    const char* what;
    const char* script;
    Fields fields;
    const char* reply;
};

// Every refused request leaves the store as it was: same slots, same availability, same count.
TEST_P(WorkshopServerTest, BadInputIsRefusedAndStoresNothing) {
    ws->account("Builder", "secret1");
    const std::string original = mapText(55, 1);
    ASSERT_EQ(upload("Builder", original, "0").body, "Sent");
    // Holds the flags, text and rating together, so one comparison at the end covers a change to
    // any of them.
    const std::string before = load("Builder", 0).body;
    const std::string countBefore = count();
    const std::string sql = "0'; DROP TABLE maps; --";
    const Fields auth = {{"Login", "Builder"}, {"Password", "secret1"}};
    // Puts valid credentials in front, so the refusal comes from the field under test and not from
    // the login.
    auto with = [&](Fields more) {
        Fields f = auth;
        f.insert(f.end(), more.begin(), more.end());
        return f;
    };
    const std::vector<BadCase> cases = {
        {"quote in the login",
         "usercontroller.php",
         {{"Login", "Builder' OR '1'='1"},
          {"Password", "x' OR '1'='1"},
          {"Asker", "getusersmap"},
          {"Slot", "0"}},
         "NoUser"},
        {"quote in the password",
         "userstart.php",
         {{"Login", "Builder"}, {"Password", "' OR ''='"}, {"Registrate", "false"}, {"Device", "Android"}},
         "WrongPass"},
        {"SQL in the slot", "usercontroller.php", with({{"Asker", "getusersmap"}, {"Slot", sql}}),
         "MissingSlot"},
        {"SQL in the map", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", sql}, {"Slot", "0"}, {"Reset", "0"}}), "MissingMap"},
        {"SQL in the reset", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", original}, {"Slot", "0"}, {"Reset", sql}}), "WrongInput"},
        {"SQL in the availability", "usercontroller.php",
         with({{"Asker", "setusersmapavailability"}, {"Availability", sql}, {"Slot", "0"}}), "WrongInput"},
        {"SQL in the asker", "usercontroller.php", with({{"Asker", sql}}), "UnknownAsker"},
        {"SQL in the random map's ID",
         "usercontroller.php",
         {{"Asker", "getrandommap3"}, {"ID", sql}, {"Slot", "1"}, {"Params", "0/0"}},
         "MissingSlot"},
        {"SQL in the random map's params",
         "usercontroller.php",
         {{"Asker", "getrandommap3"}, {"ID", "1"}, {"Slot", "1"}, {"Params", sql}},
         "MissingSlot"},
        {"SQL in the vote's map", "usercontroller.php",
         with({{"Asker", "ratemap"}, {"Slot", "1"}, {"Map", sql}}), "MissingMap%No such public map"},
        {"SQL in the vote", "usercontroller.php",
         with({{"Asker", "ratemap"}, {"Slot", sql}, {"Map", "1/0/Builder"}}),
         "WrongInput%A vote is 1 (up) or 0 (down)"},
        {"a record the game's loader refuses", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", "x/0/0/0/0/0/0/0/100|"}, {"Slot", "0"}, {"Reset", "0"}}),
         "MissingMap"},
        {"invalid UTF-8 in the map", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", original + "\xC3\x28"}, {"Slot", "0"}, {"Reset", "0"}}),
         "WrongInput"},
        {"invalid UTF-8 in the login",
         "userstart.php",
         {{"Login", "Bu\xFF\xFE"}, {"Password", "secret1"}, {"Registrate", "true"}},
         "WrongInput"},
        {"a missing password",
         "usercontroller.php",
         {{"Login", "Builder"}, {"Asker", "getusersmap"}, {"Slot", "0"}},
         "MissingLoginData"},
        {"a repeated slot", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", original}, {"Slot", "1"}, {"Slot", "2"}, {"Reset", "0"}}),
         "MissingSlot"},
        {"a repeated login",
         "userstart.php",
         {{"Login", "Other"}, {"Login", "Builder"}, {"Password", "secret1"}, {"Registrate", "true"}},
         "MissingLoginData"},
        {"a missing map", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Slot", "1"}, {"Reset", "0"}}), "MissingMap"},
        {"an unknown asker", "usercontroller.php", with({{"Asker", "deleteeverything"}}), "UnknownAsker"},
        {"no asker", "usercontroller.php", with({}), "UnknownAsker"},
        {"slot -1", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", original}, {"Slot", "-1"}, {"Reset", "0"}}), "MissingSlot"},
        {"slot 5", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", original}, {"Slot", "5"}, {"Reset", "0"}}), "MissingSlot"},
        {"slot 2147483648", "usercontroller.php",
         with({{"Asker", "setusersmap"}, {"Map", original}, {"Slot", "2147483648"}, {"Reset", "0"}}),
         "MissingSlot"},
        {"slot 5 of the availability", "usercontroller.php",
         with({{"Asker", "setusersmapavailability"}, {"Availability", "1"}, {"Slot", "5"}}), "WrongInput"},
        {"slot 2147483648 of a load", "usercontroller.php",
         with({{"Asker", "getusersmap"}, {"Slot", "2147483648"}}), "MissingSlot"},
        {"random map from slot 0",
         "usercontroller.php",
         {{"Asker", "getrandommap3"}, {"ID", "1"}, {"Slot", "0"}, {"Params", "0/0"}},
         "MissingSlot"},
    };
    // The cases share one store and run without a reset, so a write by any of them that touches
    // slots 0 or 1 or the count shows in the checks after the requests.
    for (const auto& c : cases)
        EXPECT_EQ(ws->post(c.script, c.fields).body, c.reply) << c.what;
    // Sent raw because formEncode would escape the percent sign; "%G0" must arrive as a broken
    // escape, G being no hex digit.
    EXPECT_EQ(
        ws->postRaw("usercontroller.php", "Login=Builder&Password=secret1&Asker=getusersmap&Slot=%G0").body,
        "WrongInput");
    // A wrong content type is refused by HTTP status, before the form has any meaning, so the
    // status is checked and not the body.
    EXPECT_EQ(ws->postRaw("usercontroller.php", "Asker=getusersamount", "text/plain").status, 415);
    // 10 * 1024 * 1024 / 30 gives 349,525 records. The body is too large for the server to accept,
    // so the answer is status 413 and not the MissingMap that 2,001 records get.
    Reply huge =
        ws->postRaw("usercontroller.php", formEncode(with({{"Asker", "setusersmap"},
                                                           {"Slot", "1"},
                                                           {"Reset", "0"},
                                                           {"Map", mapText(10 * 1024 * 1024 / 30, 2)}})));
    EXPECT_EQ(huge.status, 413);

    EXPECT_EQ(load("Builder", 0).body, before);
    // Several refused uploads named slot 1, among them the repeated slot, the missing map and the
    // huge one, so it must still be empty.
    EXPECT_EQ(load("Builder", 1).body, "0|0|0|0|0%%");
    EXPECT_EQ(count(), countBefore);
    // The invalid bytes are refused at login as well, so the answer is WrongInput and not NoUser.
    EXPECT_EQ(ws->post("userstart.php", {{"Login", "Bu\xFF\xFE"},
                                         {"Password", "secret1"},
                                         {"Registrate", "false"},
                                         {"Device", "Android"}})
                  .body,
              "WrongInput");
}

// A nickname may hold quotes and SQL words; it is kept as text, letter for letter.
TEST_P(WorkshopServerTest, QuotesInANicknameAreJustText) {
    const std::string nick = "Bob'); DROP TABLE accounts;--";
    int id = ws->account(nick, "secret1");
    EXPECT_GT(id, 0);
    ASSERT_EQ(upload(nick, mapText(52, 3), "0").body, "Sent");
    ASSERT_EQ(publish(nick, 0, 1).body, "Sent");
    // The name has no /, | or %, so it comes back unchanged and the header can be compared whole.
    EXPECT_EQ(split(random(-1, 1, "0/0").body, '%')[0],
              std::to_string(id) + "/0/Bob'); DROP TABLE accounts;--|-1/0");
    // The next registration works and gets the next id, which shows that the accounts table is
    // still there and in use.
    EXPECT_EQ(ws->account("Second", "secret1"), id + 1);
}

// The separators of the random-map header never appear inside the owner's name.
TEST_P(WorkshopServerTest, SeparatorsInANicknameDoNotSplitTheHeader) {
    int id = ws->account("50/50 %", "secret1");
    ASSERT_EQ(upload("50/50 %", mapText(52, 3), "0").body, "Sent");
    ASSERT_EQ(publish("50/50 %", 0, 1).body, "Sent");
    // The / and % come back as the look-alikes U+2215 and U+066A, so a client can split the header
    // at the real ones. A | needs no such change, as registration refuses it. The uploads above
    // still log in with the name as typed.
    EXPECT_EQ(split(random(-1, 1, "0/0").body, '%')[0], std::to_string(id) + "/0/50\u221550 \u066A|-1/0");
}

// Uses a bare socket, because the fixture's post speaks TLS and could not send this request in the
// clear.
TEST_P(WorkshopServerTest, PlainHttpOnTheTlsPortGetsNoAnswer) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(ws->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    std::string request = "POST /databaser/userstart.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
                          "application/x-www-form-urlencoded\r\nContent-Length: 45\r\n\r\n"
                          "Login=Plain&Password=secret1&Registrate=true";
    // MSG_NOSIGNAL makes a connection already closed by the server an error here; without it
    // SIGPIPE could end the whole test program.
    ASSERT_GT(send(s, request.data(), request.size(), MSG_NOSIGNAL), 0);
    // Limits the wait to 5 seconds, so a server that keeps the connection open in silence cannot
    // hang the test.
    timeval tv{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[256];
    ssize_t n = recv(s, buf, sizeof buf, 0);
    close(s);
    // 0 means the server closed the connection and -1 means an error or the timeout; each counts
    // as no answer.
    EXPECT_LE(n, 0) << "the TLS port answered plain text: "
                    << std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Silence alone does not prove the request was ignored, so a login over TLS checks that the
    // plain-text registration made no account.
    EXPECT_EQ(
        ws->post(
              "userstart.php",
              {{"Login", "Plain"}, {"Password", "secret1"}, {"Registrate", "false"}, {"Device", "Android"}})
            .body,
        "NoUser");
}

// The PostgreSQL cases run in one process (see CMakeLists.txt), so the cluster starts once.
INSTANTIATE_TEST_SUITE_P(Stores, WorkshopServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace destruct::test
