// Login and registration limits on the real server: guesses are counted before they are checked,
// slowed and then stopped per address and nickname, and the owner on another address still logs in.
#include "server/raw_tls.h"
#include "server/server_fixture.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace destruct::test {
namespace {

// Runs every test against a server on SQLite and again on PostgreSQL, and reads the login limits
// off the text replies. Requests are sent from chosen loopback addresses, so a test can play
// guesser and owner at once; each test uses addresses of its own. START_SERVER has to come first,
// because it creates the server that login and registration post to. Calling it again replaces
// that server, and with it the counts so far.
class LoginLimitsTest : public ::testing::TestWithParam<std::string> {
  protected:
    bool startServer(server::LoginLimits limits = {}) {
        // The 64 request threads outnumber the 32 client threads of the test that guesses in
        // parallel, so guesses really meet in the server.
        ws = std::make_unique<TestServer>(GetParam(), limits, false, 64);
        // A missing PostgreSQL gives false without a failure, so the test is skipped; another
        // start error is recorded as a failure first.
        if (!ws->server() && ws->error().find("not installed") != std::string::npos) return false;
        EXPECT_TRUE(ws->server()) << ws->error();
        return ws->server() != nullptr;
    }
    std::string login(const std::string& nick, const std::string& pass,
                      const std::string& from = "127.0.0.1") {
        return postFrom(
                   ws->port(), from, "userstart.php",
                   formEncode(
                       {{"Login", nick}, {"Password", pass}, {"Registrate", "false"}, {"Device", "Android"}}))
            .body;
    }
    std::string registration(const std::string& nick, const std::string& from = "127.0.0.1") {
        return postFrom(ws->port(), from, "userstart.php",
                        formEncode({{"Login", nick}, {"Password", "secret1"}, {"Registrate", "true"}}))
            .body;
    }
    std::unique_ptr<TestServer> ws;
};

// A macro, because GTEST_SKIP returns from the function it stands in, and that has to be the test
// body.
#define START_SERVER(...)                                                                                    \
    if (!startServer(__VA_ARGS__)) GTEST_SKIP() << ws->error()

TEST_P(LoginLimitsTest, GuessesAreStoppedPerAddressAndNicknameWhileTheOwnerLogsIn) {
    server::LoginLimits noDelays;
    // The waits would begin only at a thousand misses, so each "Limited" below comes from the
    // count and not from a delay.
    noDelays.delayFrom = 1000;
    START_SERVER(noDelays);
    int id = ws->account("Target", "secret1");
    ws->account("Bystander", "secret1");
    int wrong = 0, limited = 0;
    for (int i = 0; i < 30; ++i) {
        std::string r = login("Target", "guess" + std::to_string(i), "127.0.5.1");
        wrong += r == "WrongPass";
        limited += r == "Limited";
    }
    // Of 30 guesses the first 10 are checked and the other 20 refused unchecked: the default limit
    // for one address and nickname is 10.
    EXPECT_EQ(wrong, 10);
    EXPECT_EQ(limited, 20);
    // The guesser's address stays barred from that nickname, the right password included (a
    // remembered pair tells it nothing), and its look-alike spellings share the count.
    EXPECT_EQ(login("Target", "secret1", "127.0.5.1"), "Limited");
    EXPECT_EQ(login("TARGET", "guess", "127.0.5.1"), "Limited");
    // The bar holds for the pair of address and nickname, so another account still opens from the
    // guesser's address.
    EXPECT_EQ(login("Bystander", "secret1", "127.0.5.1").rfind("Logged|", 0), 0u);
    // The owner's door: from its own address the account logs in and plays as ever.
    EXPECT_EQ(login("Target", "secret1", "127.0.5.2"), "Logged|" + std::to_string(id));
    EXPECT_EQ(login("Target", "secret1"), "Logged|" + std::to_string(id));

    server::LoginLimits perAddress = noDelays;
    // Each nickname below is tried once, so only the total for the address can stop the 21st try.
    perAddress.perAddress = 20;
    START_SERVER(perAddress);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(login("Nick" + std::to_string(i), "secret1", "127.0.5.3"), "NoUser");
    EXPECT_EQ(login("Nick20", "secret1", "127.0.5.3"), "Limited");
    EXPECT_EQ(login("Nick20", "secret1", "127.0.5.4"), "NoUser");
}

// Three misses are free. The third starts a 1 s wait, the fourth miss (guess4) a 2 s wait, the
// fifth (guess6) a 4 s wait. Each pause is chosen to end just before or just after a wait.
TEST_P(LoginLimitsTest, EachGuessPastTheThirdWaitsTwiceAsLong) {
    START_SERVER();
    ws->account("Slowed", "secret1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(login("Slowed", "guess" + std::to_string(i), "127.0.5.5"), "WrongPass") << i;
    EXPECT_EQ(login("Slowed", "guess3", "127.0.5.5"), "Limited") << "no wait after the third";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(login("Slowed", "guess4", "127.0.5.5"), "WrongPass") << "after 1 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(login("Slowed", "guess5", "127.0.5.5"), "Limited") << "the fifth waits 2 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Sent 2.1 s after guess4. It is checked although guess5 was refused in between, so a refused
    // try does not lengthen the wait.
    EXPECT_EQ(login("Slowed", "guess6", "127.0.5.5"), "WrongPass");
    // The right password from the same address, once its wait is over, takes the misses back.
    std::this_thread::sleep_for(std::chrono::milliseconds(4100));
    EXPECT_EQ(login("Slowed", "secret1", "127.0.5.5").rfind("Logged|", 0), 0u);
    // Sent with no pause after the login and still checked, so the count has started over.
    EXPECT_EQ(login("Slowed", "guess7", "127.0.5.5"), "WrongPass");
}

TEST_P(LoginLimitsTest, GuessesSentTogetherAreCountedBeforeTheyAreChecked) {
    START_SERVER();
    int id = ws->account("Crowded", "secret1");
    constexpr int kGuesses = 200;
    std::atomic<int> checked{0}, checkedNicks{0}, next{0}, nextNick{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 32; ++t)
        threads.emplace_back([&] {
            // The shared counter gives each index to one thread only, so exactly 200 guesses are
            // sent however the threads interleave.
            for (int i; (i = next++) < kGuesses;)
                checked += login("Crowded", "guess" + std::to_string(i), "127.0.5.6") != "Limited";
            // A different nickname each time from a second address, so here only the limit for the
            // whole address applies.
            for (int i; (i = nextNick++) < kGuesses;)
                checkedNicks += login("Nobody" + std::to_string(i), "guess", "127.0.5.7") != "Limited";
        });
    for (auto& t : threads)
        t.join();
    // An upper bound and not an equality: with the default waits on, fewer than 10 may be checked.
    // If guesses were counted only after the password check, many running together could pass
    // before the count rose.
    EXPECT_LE(checked.load(), 10) << "guesses of one nickname from one address that were checked";
    // Rules out a server that keeps within the bound by refusing everything.
    EXPECT_GE(checked.load(), 1);
    EXPECT_LE(checkedNicks.load(), 60) << "guesses from one address that were checked";
    EXPECT_EQ(login("Crowded", "secret1", "127.0.5.8"), "Logged|" + std::to_string(id));
}

TEST_P(LoginLimitsTest, RegistrationsAreLimitedPerAddress) {
    server::LoginLimits limits;
    limits.registrationsPerAddress = 3;
    START_SERVER(limits);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(registration("Maker" + std::to_string(i), "127.0.5.9"), "Registred") << i;
    EXPECT_EQ(registration("Maker3", "127.0.5.9"), "Limited");
    // The refused name is still free for another address, so a limited registration creates no
    // account.
    EXPECT_EQ(registration("Maker3", "127.0.5.10"), "Registred");
    EXPECT_EQ(registration("Maker3", "127.0.5.11"), "Exist") << "a taken name is not counted";
}

TEST_P(LoginLimitsTest, LookAlikeNicknamesAreOneName) {
    START_SERVER();
    ASSERT_EQ(registration("Alice"), "Registred");
    // The forms differ from Alice in case, outer spaces, script or width, and each must meet the
    // account registered above.
    const char* same[] = {"ALICE", "alice ", " Alice", "\xD0\xB0lice" /* Cyrillic a */,
                          "\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x83\xEF\xBD\x85" /* full width */};
    for (const char* nick : same)
        EXPECT_EQ(registration(nick, "127.0.6.1"), "Exist") << nick;
    // Spaces and line separators leave no name at all, and the other two read as admin. The
    // literal is split before "dmin" because d is a hex digit and would be taken into the escape.
    const char* refused[] = {"   ", "\xE2\x80\xA8\xE2\x80\xA8" /* line separators */,
                             "\xD0\xB0"
                             "dmin" /* Cyrillic a */,
                             "\xEF\xBD\x81\xEF\xBD\x84\xEF\xBD\x8D\xEF\xBD\x89\xEF\xBD\x8E" /* full width */};
    for (const char* nick : refused)
        EXPECT_EQ(registration(nick, "127.0.6.2"), "BadNickname") << nick;
    // A name that merely begins alike is a different name and must stay available.
    EXPECT_EQ(registration("Alicia", "127.0.6.3"), "Registred");
    EXPECT_EQ(login("Alice", "secret1").rfind("Logged|", 0), 0u) << "the name is kept as it was typed";
}

// The PostgreSQL cases run in one process (see CMakeLists.txt), so the cluster starts once.
INSTANTIATE_TEST_SUITE_P(Stores, LoginLimitsTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace destruct::test
