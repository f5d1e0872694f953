// The server's config file: its lines become options, the command line wins, and a password in a file
// others may read is refused.
#include "server/config_file.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace destruct::test {
namespace {

// Checks server::readConfigFile on small files and then the server program itself, started from
// such a file. writeConfig puts a text with chosen permission bits into a directory; the table
// test compares the result, the argument list and the error for each row. The second test goes the
// whole way through a shell: start, wait for the log, one request, SIGTERM, exit code and log, all
// gathered in one output that the checks search.
std::string writeConfig(const std::string& dir, const std::string& text, mode_t mode) {
    std::string path = dir + "/destruct-server.conf";
    std::ofstream(path) << text;
    // The mode is set with chmod because the bits of a newly created file pass through the umask.
    // The stream above is a temporary, so the text is flushed and the file closed by now.
    chmod(path.c_str(), mode);
    return path;
}

TEST(ServerConfigFile, LinesBecomeOptionsAndFaultsNameTheLine) {
    struct Case {
        const char* text;
        mode_t mode;
        std::vector<std::string> args; ///< empty: refused
        const char* error;
    } cases[] = {
        {"# a comment\n\nport = 8443\nstore = sqlite:/var/lib/w.sqlite3\nno-seed = yes\n",
         0644,
         {"--port", "8443", "--store", "sqlite:/var/lib/w.sqlite3", "--no-seed"},
         ""},
        {"store = postgresql://workshop@db/workshop\n",
         0644,
         {"--store", "postgresql://workshop@db/workshop"},
         ""},
        {"store = postgresql://workshop:secret@db/workshop\n",
         0600,
         {"--store", "postgresql://workshop:secret@db/workshop"},
         ""},
        {"store = postgresql://workshop:secret@db/workshop\n", 0640, {}, "password"},
        {"store = host=db password=secret\n", 0604, {}, "password"},
        {"port 8443\n", 0644, {}, ":1: expected key = value"},
        {"\ncolour = blue\n", 0644, {}, ":2: unknown key colour"},
        {"port =\n", 0644, {}, ":1: port needs a value"},
        {"no-seed = maybe\n", 0644, {}, "no-seed takes yes or true"},
    };
    for (const auto& c : cases) {
        std::string path = writeConfig(makeTempDir(), c.text, c.mode), error;
        std::vector<std::string> args;
        bool read = server::readConfigFile(path, args, error);
        EXPECT_EQ(read, !c.args.empty()) << c.text << error;
        // Refused rows have empty c.args, so this also requires that a refused file leaves no
        // options behind.
        EXPECT_EQ(args, c.args) << c.text;
        // Accepted rows carry "", which find locates at 0 in any string, so only refused rows are
        // really tested here.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    std::vector<std::string> args;
    std::string error;
    EXPECT_FALSE(server::readConfigFile("/nonexistent/destruct-server.conf", args, error));
    EXPECT_NE(error.find("/nonexistent/destruct-server.conf"), std::string::npos);
}

TEST(ServerConfigFile, TheServerStartsFromItServesAndLogsEachRequestWithoutItsSecrets) {
    std::string dir = makeTempDir();
    // The file's port is not one a server can take: it serves only because the command line's wins.
    std::string path = writeConfig(dir,
                                   "address = 127.0.0.1\nport = 99999\nself-signed = " + dir +
                                       "\nstore = sqlite:" + dir + "/from-config.sqlite3\nno-seed = yes\n",
                                   0600);
    // Started, asked for one registration once it serves, then stopped with SIGTERM as systemd stops it.
    std::string log = dir + "/server.log";
    // Port 0 lets the system choose, so the script polls the log for up to 200 times 0.1 s and
    // cuts the port out of the serving line. The shell's own status would be that of the last cat,
    // which is why the server's status is printed as "exit N" after wait.
    std::string script =
        destructBinary() + "-server --config '" + path + "' --port 0 >'" + log +
        "' 2>&1 </dev/null & pid=$!; for i in $(seq 200); do grep -q serving '" + log +
        "' && break; sleep 0.1; done; port=$(sed -n 's/.*serving https:\\/\\/127.0.0.1:\\([0-9]*\\).*/\\1/p' "
        "'" +
        log +
        "'); curl -sk --max-time 20 --data 'Login=Operator&Password=s3cret-pass&Registrate=true' "
        "https://127.0.0.1:$port/databaser/userstart.php; echo; kill -TERM $pid; wait $pid; echo \"exit "
        "$?\"; cat '" +
        log + "'";
    CommandRun run = runCommand(script);
    EXPECT_NE(run.output.find("serving https://127.0.0.1:"), std::string::npos) << run.output;
    // Only the config file names this store, so its presence shows that the file was read.
    EXPECT_TRUE(std::filesystem::exists(dir + "/from-config.sqlite3")) << run.output;
    EXPECT_NE(run.output.find("Registred"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("exit 0"), std::string::npos) << "a clean stop on SIGTERM\n" << run.output;
    // One line for the request: who, what, the answer, how long; never the password.
    EXPECT_NE(run.output.find("[info] 127.0.0.1 POST /databaser/userstart.php register 200 "),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("s3cret-pass"), std::string::npos) << run.output;

    CommandRun bad =
        runCommand(destructBinary() + "-server --config '" + dir + "/missing.conf' 2>&1 </dev/null");
    // A missing config file ends the program with status 2, and the message names the file.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("missing.conf"), std::string::npos) << bad.output;
}

} // namespace
} // namespace destruct::test
