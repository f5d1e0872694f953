// The workshop server's SQLite store on a disk that fills up: writes fail as errors, and every write it
// reported done is still there when the store is opened again.
#include "support/run_game.h"

#include "server/sqlite_store.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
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
            if (store->createAccount(nick, std::string(96, 'h'))) report << nick << std::endl;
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

} // namespace
} // namespace destruct::test
