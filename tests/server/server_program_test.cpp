// The standalone server program: a command line it cannot follow ends with the usage before it serves.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace destruct::test {
namespace {

TEST(ServerProgram, ACommandLineItCannotFollowEndsWithTheUsage) {
    const std::string dir = makeTempDir();
    // Everything it needs to serve, so only the bad argument can stop it; `timeout` ends one that serves.
    const std::string start = "timeout 20 " + destructBinary() +
                              "-server --address 127.0.0.1 --self-signed '" + dir +
                              "' --store 'sqlite:" + dir + "/workshop.sqlite3' --no-seed ";
    for (const char* bad : {"--port 8O", "--port ''", "--port 99999", "--port -1", "--threads x",
                            "--hash-threads 2.5", "--port", "--colour blue"}) {
        CommandRun run = runCommand(start + bad + " 2>&1 </dev/null");
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.output.find("usage: destruct-server"), std::string::npos) << bad << ": " << run.output;
    }
}

TEST(ServerProgram, SelfSignedMakesItsDirectoryWhenItIsMissing) {
    const std::string base = makeTempDir(), dir = base + "/new/certs", log = base + "/server.log";
    // Started in the background and ended once it serves (or after 10 s); its log says how far it got.
    CommandRun run =
        runCommand(destructBinary() + "-server --address 127.0.0.1 --port 0 --no-seed --self-signed '" + dir +
                   "' --store 'sqlite:" + base + "/workshop.sqlite3' >'" + log +
                   "' 2>&1 </dev/null & pid=$!; for i in $(seq 100); do grep -q serving '" + log +
                   "' && break; sleep 0.1; done; kill $pid; wait $pid; cat '" + log + "'");
    EXPECT_NE(run.output.find("serving https://127.0.0.1:"), std::string::npos) << run.output;
    struct stat made {};
    ASSERT_EQ(stat(dir.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u) << "the directory holds the private key";
    EXPECT_EQ(stat((dir + "/workshop-key.pem").c_str(), &made), 0);
}

} // namespace
} // namespace destruct::test
