// The workshop server's SQLite store on a disk that fills up: writes fail as errors, and every write it
// reported done is still there when the store is opened again.
#include "server/nickname_fold.h"
#include "server/server_fixture.h"
#include "support/run_game.h"

#include "server/sqlite_store.h"
#include "server/store.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace destruct::test {
namespace {

// A child process whose files may not grow past `bytes` stands in for a full disk: SQLite's write of
// the next log frame fails at the commit.
void registerOnFullDisk(const std::string& db, const std::string& reportPath, rlim_t bytes) {
    auto store = server::openSqliteStore(db);
    std::ofstream report(reportPath);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int i = 0; i < 60; ++i) {
        std::string nick = "Player" + std::to_string(i);
        try {
            if (store->createAccount(nick, nick, std::string(96, 'h'))) report << nick << std::endl;
        } catch (const std::exception&) {
            // A refused write is what a full disk must give.
        }
    }
}

TEST(ServerFullDisk, AccountsReportedCreatedAreKept) {
    std::string dir = makeTempDir();
    std::string db = dir + "/workshop.db", reportPath = dir + "/created.txt";
    server::openSqliteStore(db); // the schema, before the disk is full
    pid_t pid = fork();
    if (pid == 0) {
        registerOnFullDisk(db, reportPath, 48 * 1024);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;

    std::vector<std::string> created;
    std::ifstream in(reportPath);
    for (std::string nick; std::getline(in, nick);)
        created.push_back(nick);
    auto store = server::openSqliteStore(db);
    ASSERT_LT(store->accountCount(), 60) << "the disk never filled: the test proves nothing";
    for (const std::string& nick : created)
        EXPECT_TRUE(store->findAccount(nick).has_value()) << nick << " was reported created but is not kept";
    EXPECT_EQ(store->accountCount(), std::int64_t(created.size()));
}

// The server program itself on a full disk: a write it cannot commit answers "ServerError" with
// status 500, the server keeps running, and what it answered as done is kept.
TEST(ServerFullDisk, RequestsThatCannotBeKeptAreServerErrors) {
    const std::string dir = makeTempDir(), url = "sqlite:" + dir + "/workshop.sqlite3";
    server::openStore(url); // the schema, before the disk is full
    ServerProgram program(dir, url, 320 * 1024);
    ASSERT_GT(program.port(), 0) << "the server did not start; see " << dir << "/server.log";
    httplib::SSLClient client("127.0.0.1", program.port());
    client.set_ca_cert_path(program.caFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(20, 0);

    std::vector<std::string> registered;
    std::map<std::pair<std::string, int>, std::string> sent;
    int refused = 0;
    std::string nick;
    for (int k = 0; k < 400 && refused < 10; ++k) {
        Fields fields;
        if (k % 10 == 0) {
            nick = "Full" + std::to_string(k / 10);
            fields = {{"Login", nick}, {"Password", "secret1"}, {"Registrate", "true"}};
        } else {
            fields = {{"Login", nick},         {"Password", "secret1"},         {"Asker", "setusersmap"},
                      {"Map", mapText(52, k)}, {"Slot", std::to_string(k % 5)}, {"Reset", "0"}};
        }
        const char* script = k % 10 == 0 ? "/databaser/userstart.php" : "/databaser/usercontroller.php";
        auto res = client.Post(script, formEncode(fields), "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << "request " << k << " got no answer: " << httplib::to_string(res.error());
        if (res->status == 200 && res->body == "Registred") {
            registered.push_back(nick);
        } else if (res->status == 200 && res->body == "Sent") {
            sent[{nick, k % 5}] = fields[3].second;
        } else {
            EXPECT_EQ(res->status, 500) << "request " << k << ": " << res->body;
            EXPECT_EQ(res->body, "ServerError") << "request " << k;
            ++refused;
        }
    }
    ASSERT_GT(refused, 0) << "the disk never filled: the test proves nothing";
    // A wrong password that cannot be counted is not checked either: the answer is "ServerError",
    // never "WrongPass" without its count.
    ASSERT_FALSE(registered.empty());
    int wrongAnswered = 0, serverErrors = 0;
    for (int k = 0; k < 3; ++k) {
        auto res = client.Post("/databaser/userstart.php",
                               formEncode({{"Login", registered[0]},
                                           {"Password", "wrong" + std::to_string(k)},
                                           {"Registrate", "false"},
                                           {"Device", "Android"}}),
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        wrongAnswered += res->body == "WrongPass";
        serverErrors += res->status == 500 && res->body == "ServerError";
        EXPECT_TRUE(res->body == "WrongPass" || res->body == "ServerError") << res->body;
    }
    EXPECT_GT(serverErrors, 0);
    EXPECT_TRUE(program.alive());
    program.kill();

    auto store = server::openStore(url);
    for (const std::string& name : registered)
        EXPECT_TRUE(store->findAccount(name)) << name << " was answered registered but is not kept";
    auto counted = store->attempts({{"p:127.0.0.1\n" + server::foldNickname(registered[0]), 0}});
    EXPECT_EQ(counted[0].count, wrongAnswered) << "every wrong password answered is counted";
    for (const auto& [key, text] : sent) {
        auto account = store->findAccount(key.first);
        ASSERT_TRUE(account) << key.first;
        auto row = store->slot(account->id, key.second);
        EXPECT_TRUE(row && row->text == text) << key.first << " slot " << key.second << " lost its map";
    }
}

} // namespace
} // namespace destruct::test
