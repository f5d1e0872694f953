// The whole community loop in two game processes with their own data dirs: Alice builds 60 blocks in the
// editor, uploads them to workshop slot 0 and makes them public; Bob gets them as a community map by her
// name, plays, knocks them down and votes up; Alice then sees the rating. Run against the game's
// embedded server and against the standalone server binary, both over TLS on loopback.
#include "server/embedded.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace destruct::test {
namespace {

const char* kAccount = "Canvas/Workshop/AccountWindow/AccountPanel/";

std::string registration(const std::string& nick) {
    std::string p = kAccount;
    return "press Canvas/Workshop/AccountButton\ntype " + p + "Nickname " + nick + "\ntype " + p +
           "Password secret123\ntype " + p + "Registration/Repeat secret123\npress " + p +
           "Registration/Register\nnet wait\n";
}

/// 60 blocks: a wall ten wide and six high on the build plate.
std::string sixtyBlocks() {
    std::string s;
    for (int i = 0; i < 60; ++i)
        s += "0/0/" + std::to_string((i % 10) * 10 - 45) + "/" + std::to_string(110 + (i / 10) * 10) +
             "/0/0/0/0/100|";
    return s;
}

/// The value of the `n`th line with key `key` and name `name`.
nlohmann::json valueOf(const GameRun& run, const std::string& key, const std::string& name, int n = 0) {
    for (const auto& l : run.lines)
        if (l.contains(key) && l[key] == name && n-- == 0)
            return l.contains("value") ? l["value"] : l["result"];
    return {};
}

/// A destruct-server process on a free loopback port, ended with the test.
class StandaloneServer {
  public:
    explicit StandaloneServer(const std::string& dir) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDERR_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const std::string bin = destructBinary() + "-server";
            const std::string store = "sqlite:" + dir + "/workshop.sqlite3";
            execl(bin.c_str(), bin.c_str(), "--address", "127.0.0.1", "--port", "0", "--self-signed",
                  dir.c_str(), "--store", store.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[512];
        while (f && std::fgets(line, sizeof line, f)) {
            std::string l(line);
            if (auto at = l.find("serving "); at != std::string::npos) {
                baseUrl = l.substr(at + 8, l.find_last_not_of("\r\n") - at - 7);
                break;
            }
        }
        caFile = dir + "/workshop-cert.pem";
        log_ = f;
    }
    ~StandaloneServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (log_) std::fclose(log_);
    }
    std::string baseUrl, caFile;

  private:
    pid_t pid_ = -1;
    FILE* log_ = nullptr;
};

void useServer(const std::string& dataDir, const std::string& baseUrl, const std::string& caFile) {
    GameRun set = runGame("pref set WorkshopHost string " + baseUrl +
                              "\npref set WorkshopCertificate string " + caFile + "\n",
                          {"--data-dir", dataDir});
    ASSERT_EQ(set.status, 0) << set.stderrText;
}

void playTheLoop(const std::string& baseUrl, const std::string& caFile) {
    const std::string alice = makeTempDir(), bob = makeTempDir();
    useServer(alice, baseUrl, caFile);
    useServer(bob, baseUrl, caFile);
    const std::vector<std::string> game = {"--scene", "game", "--frame-dt", "0.02"};
    auto in = [&game](const std::string& dir) {
        auto args = game;
        args.insert(args.end(), {"--data-dir", dir});
        return args;
    };

    GameRun a = runGame(
        "frames 3\nnet wait\n" + registration("Alice") +
            "call Builder.BuildStart\nframes 40\ncall Builder.LoadFromString " + sixtyBlocks() +
            "\nframes 30\ncount wall\ncall Builder.SaveMap\ncall Builder.AcceptZBA\nrealwait 1.1\nnet wait\n"
            "frames 5\ncall Builder.UploadMapWorkshop false\nnet wait\nframes 30\n"
            "call Builder.ChangePrivateStatus false\nnet wait\n",
        in(alice));
    ASSERT_EQ(a.status, 0) << a.stdoutText << a.stderrText;
    EXPECT_EQ(valueOf(a, "count", "wall"), 60);

    // "Not voted yet" lists the newest publication first: Alice's map is slot 1.
    GameRun b =
        runGame("frames 3\nnet wait\n" + registration("Bob") +
                    "press Canvas/Workshop/AccountWindow/Close\nrealwait 0.6\ncall Mapper.MapViewer\n"
                    "select Canvas/MapViewer/CommunityMapsFilter 2\n"
                    "widget Canvas/Workshop/AccountWindow/CommunityFilter/Control\n"
                    "call Mapper.SetStartValue 1\npress Canvas/MapViewer/Packs/Community\nnet wait\n"
                    "frames 40\nget Mapper.mapName\ncall Mapper.Play\nframes 10\nget Mapper.ownerName\n"
                    "get Mapper.mapName\nwidget Canvas/Workshop/RatingBar\ncount Debries\n"
                    "spawn charges/placed_charge 0 11 0 as c\nframes 1\ncall @c:Charge.Dead\nwait 3\n"
                    "count Debries\ncall DatabaseManager.ChangeRating true\nnet wait\n",
                in(bob));
    ASSERT_EQ(b.status, 0) << b.stdoutText << b.stderrText;
    EXPECT_EQ(valueOf(b, "widget", "Canvas/Workshop/AccountWindow/CommunityFilter/Control")["index"], 2)
        << "the viewer's filter is the client's: " << b.stdoutText;
    EXPECT_EQ(valueOf(b, "get", "Mapper.mapName", 0), "Map_by:Alice") << "the viewer shows it by its owner";
    EXPECT_EQ(valueOf(b, "get", "Mapper.ownerName"), "Alice");
    EXPECT_EQ(valueOf(b, "get", "Mapper.mapName", 1), "Map_by:Alice") << "and plays it";
    EXPECT_EQ(valueOf(b, "widget", "Canvas/Workshop/RatingBar")["active"], true);
    EXPECT_EQ(valueOf(b, "count", "Debries", 0), 0);
    EXPECT_GT(valueOf(b, "count", "Debries", 1).get<int>(), 0) << "the charge knocked the wall apart";

    // Bob starts again: he logs in by himself and his vote came back with the map. "All" lists the
    // oldest publication first, so the 28 seed maps come before Alice's, the 29th.
    GameRun again = runGame("frames 3\nrealwait 2.1\nnet wait\ncall Mapper.SetStartValue 29\n"
                            "call Mapper.RandomMap\nnet wait\nframes 20\nget Mapper.ownerName\n"
                            "get DatabaseManager.rateRndMap\n",
                            in(bob));
    ASSERT_EQ(again.status, 0) << again.stdoutText << again.stderrText;
    EXPECT_EQ(valueOf(again, "get", "Mapper.ownerName"), "Alice") << again.stdoutText;
    EXPECT_EQ(valueOf(again, "get", "DatabaseManager.rateRndMap"), 1) << "his own vote survives the restart";

    // Accepting the agreement opens the panel as every opening does: the slot is stored (a second of
    // real time) before the server copy is asked for.
    GameRun seen =
        runGame("frames 3\nrealwait 2.1\nnet wait\ncall Builder.BuildStart\nframes 40\n"
                "call Builder.AcceptZBA\nrealwait 1.1\nnet wait\nframes 30\nget Builder.ratingText\n",
                in(alice));
    ASSERT_EQ(seen.status, 0) << seen.stdoutText << seen.stderrText;
    EXPECT_EQ(valueOf(seen, "get", "Builder.ratingText"), "1") << seen.stdoutText;
}

TEST(CommunityLoop, AMapBuiltByOnePlayerIsPlayedAndRatedByAnotherOnTheEmbeddedServer) {
    std::string error;
    server::EmbeddedServer own =
        server::startEmbedded(makeTempDir(), sourcePath("/assets/workshop/seed.json"), &error);
    ASSERT_TRUE(own.server) << error;
    playTheLoop(own.baseUrl, own.caFile);
}

TEST(CommunityLoop, AMapBuiltByOnePlayerIsPlayedAndRatedByAnotherOnTheStandaloneServer) {
    StandaloneServer standalone(makeTempDir());
    ASSERT_FALSE(standalone.baseUrl.empty()) << "the server did not say where it serves";
    playTheLoop(standalone.baseUrl, standalone.caFile);
}

} // namespace
} // namespace destruct::test
