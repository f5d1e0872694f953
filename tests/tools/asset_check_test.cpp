// The shipped assets load without a single problem, and a broken asset is named by file and field.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace destruct::test {
namespace {

struct Check {
    int status;
    std::string output;
};

Check runChecker(const std::string& dir) {
    std::string cmd = assetCheckBinary() + " '" + dir + "' 2>&1";
    Check c{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return c;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        c.output.append(buf, n);
    int st = pclose(p);
    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return c;
}

TEST(AssetCheck, ShippedAssetsAreClean) {
    Check c = runChecker(sourcePath("/assets"));
    EXPECT_EQ(c.status, 0) << c.output;
}

TEST(AssetCheck, ABrokenTemplateIsNamedByFileAndField) {
    std::string dir = makeTempDir();
    std::filesystem::create_directories(dir + "/templates/blocks");
    std::ofstream(dir + "/templates/blocks/bad.json") << R"({"children":[{"name":"piece","scale":"big"}]})";
    Check c = runChecker(dir);
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.output.find("blocks/bad.json: piece.scale: expected [x, y, z]"), std::string::npos)
        << c.output;
}

} // namespace
} // namespace destruct::test
