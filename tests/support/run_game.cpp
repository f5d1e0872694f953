// Process helper for end-to-end console tests.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace destruct::test {

// Runs shell commands through popen and builds a whole game run on top: the script goes into a new
// temp dir, the quoted command line is run, and its standard output is split into JSON lines for
// tests to search by key. A pointer from that search points into the run's own list and lasts no
// longer than it.
const nlohmann::json* GameRun::first(const std::string& key) const {
    for (auto& l : lines)
        if (l.contains(key)) return &l;
    return nullptr;
}

std::string makeTempDir() {
    std::string tmpl = ::testing::TempDir() + "destruct-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // null.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return ::testing::TempDir();
    return buf.data();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds \' and opens
    // it again: it's becomes 'it'\''s'.
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        run.output.append(buf, n);
    int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
}

GameRun runGame(const std::string& script, const std::vector<std::string>& extraArgs) {
    std::string dir = makeTempDir();
    std::string scriptPath = dir + "/script.txt";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the game starts.
    std::ofstream(scriptPath) << script;
    bool hasDataDir = false;
    for (auto& a : extraArgs)
        hasDataDir = hasDataDir || a == "--data-dir";
    // Arguments are quoted for the shell; they come from the tests themselves.
    std::string cmd = quote(destructBinary()) + " --headless --exec " + quote(scriptPath);
    if (!hasDataDir) cmd += " --data-dir " + quote(dir + "/data");
    for (auto& a : extraArgs)
        cmd += " " + quote(a);
    // The log goes to a file because popen's pipe carries standard output alone, which is parsed
    // below.
    cmd += " 2>" + quote(dir + "/stderr.txt");
    GameRun run;
    CommandRun done = runCommand(cmd);
    run.status = done.status;
    run.stdoutText = std::move(done.output);
    std::ifstream err(dir + "/stderr.txt");
    std::stringstream errText;
    errText << err.rdbuf();
    run.stderrText = errText.str();
    std::istringstream in(run.stdoutText);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a line that is not JSON is left out of lines but stays in
        // stdoutText.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.lines.push_back(j);
    }
    return run;
}

} // namespace destruct::test
