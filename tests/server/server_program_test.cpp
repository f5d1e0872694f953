// The standalone server program: a command line it cannot follow ends with the usage before it serves.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace destruct::test
