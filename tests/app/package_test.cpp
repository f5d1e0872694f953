// The Debian package: built by CPack from this build, unpacked into a scratch root, and run from there
// with the checkout out of reach, as an installed copy runs on a player's machine.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using destruct::test::makeTempDir;
using destruct::test::quote;
using destruct::test::runCommand;

namespace {

/// The package file CPack wrote into `dir`, or empty.
std::string packageIn(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".deb") return e.path().string();
    return "";
}

} // namespace

TEST(Package, UnpackedItRunsWithoutTheCheckoutAndItsMetadataValidates) {
    std::string work = makeTempDir(), root = work + "/root", empty = work + "/empty";
    fs::create_directories(empty);
    auto built =
        runCommand("cd " + quote(buildDir()) + " && cpack -G DEB -B " + quote(work + "/out") + " 2>&1");
    ASSERT_EQ(built.status, 0) << built.output;
    std::string deb = packageIn(work + "/out");
    ASSERT_FALSE(deb.empty()) << built.output;

    auto info = runCommand("dpkg-deb --info " + quote(deb));
    ASSERT_EQ(info.status, 0);
    for (const char* dependency : {"libbullet", "libsdl2", "libsqlite3", "libsodium", "fonts-dejavu-core"})
        EXPECT_NE(info.output.find(dependency), std::string::npos) << dependency << "\n" << info.output;

    ASSERT_EQ(runCommand("dpkg -x " + quote(deb) + " " + quote(root)).status, 0);
    for (const char* file : {"/usr/bin/destruct", "/usr/bin/destruct-server", "/usr/share/destruct/templates",
                             "/usr/share/man/man6/destruct.6", "/usr/share/man/man8/destruct-server.8",
                             "/usr/share/icons/hicolor/256x256/apps/net.destruct.Destruct.png",
                             "/usr/lib/systemd/system/destruct-server.service", "/etc/destruct-server.conf"})
        EXPECT_TRUE(fs::exists(root + file)) << file;
    auto desktop =
        runCommand("desktop-file-validate " +
                   quote(root + "/usr/share/applications/net.destruct.Destruct.desktop") + " 2>&1");
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    auto appstream =
        runCommand("appstreamcli validate --no-net " +
                   quote(root + "/usr/share/metainfo/net.destruct.Destruct.metainfo.xml") + " 2>&1");
    EXPECT_EQ(appstream.status, 0) << appstream.output;

    // The checkout (and with it the build folder the game was compiled to look in) is covered by an empty
    // folder in a mount namespace of the run's own, so only the unpacked copy can be found.
    if (geteuid() != 0 || runCommand("unshare --mount true 2>&1").status != 0)
        GTEST_SKIP() << "hiding the checkout needs root and unshare";
    std::string bin = root + "/usr/bin/";
    std::string script = "frames 200\\nstat\\n";
    std::string run = "mount --bind " + quote(empty) + " " + quote(sourcePath("")) + " && " +
                      quote(bin + "destruct") + " --version && printf '" + script + "' | " +
                      quote(bin + "destruct") + " --headless --scene game --exec - --data-dir " +
                      quote(work + "/data") + " 2>/dev/null && " + quote(bin + "destruct-server") +
                      " --version";
    auto installed = runCommand("unshare --mount sh -c " + quote(run) + " 2>&1");
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_NE(installed.output.find("destruct 0."), std::string::npos) << installed.output;
    EXPECT_NE(installed.output.find("destruct-server 0."), std::string::npos) << installed.output;
    // The map of the game scene stood up from the installed content.
    size_t bodies = installed.output.find("\"bodies\":");
    ASSERT_NE(bodies, std::string::npos) << installed.output;
    EXPECT_GT(std::stod(installed.output.substr(bodies + 9)), 0) << installed.output;
}
