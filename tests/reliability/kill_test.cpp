// Crash safety: the game killed with SIGKILL at random moments while it writes settings and saves map
// slots; afterwards the store opens clean and holds every write the game reported done.
#include "support/run_game.h"
#include "support/test_paths.h"

#include "platform/core/log.h"
#include "platform/store/pref_store.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace destruct::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each round sets the debris limit through the menu's handler, saves a map slot from the editor and
// reads both back; a value printed by `pref get` was reported written.
std::string writerScript() {
    std::string s = "call Builder.LoadFromString \"0/0/10/5/0/0/0/0/100|1/0/20/5/0/0/0/0/100|\"\nframes 3\n";
    for (int round = 1; round <= 3000; ++round) {
        int slot = round % 30 + 1;
        s += "call PauseMenu.DebrisLimit " + std::to_string(round % 10000) + "\npref get debrisLimit\n";
        s += "call Builder.Save " + std::to_string(slot) + "\nframes 1\npref get Map" + std::to_string(slot) +
             "\n";
    }
    return s;
}

struct Child {
    pid_t pid = -1;
    std::string dir;
    std::chrono::steady_clock::time_point launchedAt, killAt;
    bool started = false; ///< its first write was reported
};

Child launch(const std::string& script) {
    Child c;
    c.dir = makeTempDir();
    c.launchedAt = std::chrono::steady_clock::now();
    std::ofstream(c.dir + "/script.txt") << script;
    c.pid = fork();
    if (c.pid == 0) {
        // Output goes straight to a file: what the kernel has when the kill lands is what was reported.
        std::string out = c.dir + "/out.txt", data = c.dir + "/data", scriptPath = c.dir + "/script.txt";
        if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        std::string bin = destructBinary();
        execl(bin.c_str(), bin.c_str(), "--headless", "--scene", "game", "--frame-dt", "0.02", "--data-dir",
              data.c_str(), "--exec", scriptPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

bool reportedAWrite(const Child& c) {
    std::ifstream in(c.dir + "/out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("\"pref\"") != std::string::npos;
}

// The last value each key was reported to hold.
std::map<std::string, json> reported(const Child& c) {
    std::map<std::string, json> last;
    std::ifstream in(c.dir + "/out.txt");
    std::string line;
    while (std::getline(in, line)) {
        json j = json::parse(line, nullptr, false);
        // The line being written when the kill landed may be cut short; it reports nothing.
        if (!j.is_discarded() && j.contains("pref")) last[j["pref"].get<std::string>()] = j["value"];
    }
    return last;
}

void checkStore(const Child& c, int run) {
    SCOPED_TRACE("kill " + std::to_string(run) + " in " + c.dir);
    auto last = reported(c);
    ASSERT_FALSE(last.empty()) << "killed before any write was reported";
    std::vector<std::string> complaints;
    log::setListener([&](log::Level level, const std::string& text) {
        if (level == log::Level::Error) complaints.push_back(text);
    });
    auto store = PrefStore::open(c.dir + "/data");
    log::setListener({});
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    EXPECT_TRUE(store->keepsWrites());
    for (const auto& entry : fs::directory_iterator(c.dir + "/data"))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    for (const auto& [key, value] : last) {
        if (key == "debrisLimit") {
            // The next round's limit may have been written after the last report.
            int held = store->getInt(key, -1), said = value.get<int>();
            EXPECT_TRUE(held == said || held == (said + 1) % 10000)
                << key << " " << held << " after " << said;
        } else {
            EXPECT_EQ(store->getString(key), value.get<std::string>()) << key;
        }
    }
}

int killCount() {
    const char* env = std::getenv("DESTRUCT_KILLS");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 10;
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreHoldsEveryReportedWrite) {
    const std::string script = writerScript();
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> afterFirstWrite(0, 1500); // milliseconds
    const int total = killCount();
    constexpr int kAtOnce = 4;
    int launched = 0, checked = 0;
    std::vector<Child> running;
    while (checked < total) {
        while (launched < total && running.size() < kAtOnce) {
            running.push_back(launch(script));
            ++launched;
        }
        auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < running.size();) {
            Child& c = running[i];
            if (!c.started && reportedAWrite(c)) {
                c.started = true;
                c.killAt = now + std::chrono::milliseconds(afterFirstWrite(rng));
            }
            int status = 0;
            bool exited = waitpid(c.pid, &status, WNOHANG) == c.pid;
            const bool stuck = !c.started && now - c.launchedAt > std::chrono::seconds(120);
            if (!exited && ((c.started && now >= c.killAt) || stuck)) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, &status, 0);
                exited = true;
            }
            if (!exited) {
                ++i;
                continue;
            }
            ++checked;
            if (stuck) {
                ADD_FAILURE() << c.dir << ": no write reported in two minutes";
            } else {
                EXPECT_TRUE(WIFSIGNALED(status))
                    << "the game ended by itself before the kill, status " << status;
                checkStore(c, checked);
            }
            running.erase(running.begin() + long(i));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace
} // namespace destruct::test
