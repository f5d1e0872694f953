// Crash safety of the workshop server: the real server program killed with SIGKILL at random moments
// while players register and upload maps; afterwards its store opens clean and holds every account
// and every map the server answered as done.
#include "server/server_fixture.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include "server/store.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace destruct::test {
namespace {

using server::kSlotCount;

// What the server answered as done, and the one upload of each player that may still have been in
// flight when the kill landed.
struct Ledger {
    struct Slot {
        std::string answered, inFlight;
    };
    std::mutex mutex;
    std::vector<std::string> registered;
    std::map<std::pair<std::string, int>, Slot> slots;
    std::atomic<int> done{0};
};

// One player: registers, then uploads to its five slots in turn until the server is gone.
void play(const std::string& nick, int port, const std::string& caFile, Ledger& ledger) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(caFile.c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(20, 0);
    auto post = [&client](const char* script, const Fields& fields) -> std::string {
        auto res = client.Post(script, formEncode(fields), "application/x-www-form-urlencoded");
        return res && res->status == 200 ? res->body : std::string();
    };
    std::string reply =
        post("/databaser/userstart.php", {{"Login", nick}, {"Password", "secret1"}, {"Registrate", "true"}});
    if (reply != "Registred") return;
    {
        std::lock_guard lock(ledger.mutex);
        ledger.registered.push_back(nick);
    }
    ledger.done.fetch_add(1);
    for (int round = 0;; ++round) {
        const int slot = round % kSlotCount;
        const std::string text = mapText(2 + round % 4, round);
        {
            std::lock_guard lock(ledger.mutex);
            ledger.slots[{nick, slot}].inFlight = text;
        }
        reply = post("/databaser/usercontroller.php", {{"Login", nick},
                                                       {"Password", "secret1"},
                                                       {"Asker", "setusersmap"},
                                                       {"Map", text},
                                                       {"Slot", std::to_string(slot)},
                                                       {"Reset", "0"}});
        if (reply != "Sent") return;
        std::lock_guard lock(ledger.mutex);
        ledger.slots[{nick, slot}].answered = text;
        ledger.done.fetch_add(1);
    }
}

void checkStore(const std::string& url, Ledger& ledger) {
    std::unique_ptr<server::Store> store;
    try {
        store = server::openStore(url);
    } catch (const std::exception& e) {
        FAIL() << "the store does not open after the kill: " << e.what();
    }
    for (const std::string& nick : ledger.registered)
        EXPECT_TRUE(store->findAccount(nick)) << nick << " was answered registered but is not kept";
    for (const auto& [key, slot] : ledger.slots) {
        if (slot.answered.empty()) continue;
        auto account = store->findAccount(key.first);
        ASSERT_TRUE(account) << key.first;
        auto row = store->slot(account->id, key.second);
        ASSERT_TRUE(row) << key.first << " slot " << key.second << " was answered sent but is empty";
        EXPECT_TRUE(row->text == slot.answered || row->text == slot.inFlight)
            << key.first << " slot " << key.second << " holds neither the map answered sent nor the next";
    }
}

int killCount() {
    const char* env = std::getenv("DESTRUCT_KILLS");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 3;
}

class ServerCrashSafety : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerCrashSafety, KilledAtRandomMomentsTheStoreHoldsEveryAnsweredWrite) {
    const std::string dir = makeTempDir();
    std::string url = "sqlite:" + dir + "/workshop.sqlite3";
    if (GetParam() == "postgresql") {
        std::string why;
        Postgres* pg = Postgres::shared(&why);
        if (!pg && why.find("not installed") != std::string::npos) GTEST_SKIP() << why;
        ASSERT_TRUE(pg) << why;
        url = pg->freshDatabase();
    }
    // A player writing to the server the moment it dies must see an error, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> afterFirstDone(0, 1500); // milliseconds
    constexpr int kPlayers = 4;
    // One store for every round: each server starts on what the last kill left.
    for (int run = 0; run < killCount(); ++run) {
        SCOPED_TRACE("kill " + std::to_string(run) + " in " + dir);
        ServerProgram server(dir, url);
        ASSERT_GT(server.port(), 0) << "the server did not start; see " << dir << "/server.log";
        Ledger ledger;
        std::vector<std::thread> players;
        for (int i = 0; i < kPlayers; ++i)
            players.emplace_back(play, "Kill" + std::to_string(run) + "p" + std::to_string(i), server.port(),
                                 server.caFile(), std::ref(ledger));
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ledger.done.load() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(afterFirstDone(rng)));
        server.kill();
        for (auto& p : players)
            p.join();
        ASSERT_GT(ledger.done.load(), 0) << "nothing was answered before the kill: the test proves nothing";
        checkStore(url, ledger);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerCrashSafety, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace destruct::test
