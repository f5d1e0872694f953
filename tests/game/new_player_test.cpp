// The scripted new player: from a fresh data dir, OK on the welcome hint and one click on the castle break a
// block within two seconds of the click, and three seconds later the hole shows in a picture of the window.
#include "support/png_decoder.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace destruct::test {
namespace {

std::string script() {
    std::ifstream in(sourcePath("/assets/scripts/new_player.txt"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FirstShot {
    double clickAt = -1, brokeAt = -1, bodiesBefore = -1;
    std::string out;
};

/// When the click went in and when the first block broke, in real seconds since the start.
FirstShot runFirstShot() {
    GameRun run = runGame(script(), {"--scene", "game", "--frame-dt", "0.016667"});
    FirstShot shot;
    shot.out = run.stdoutText;
    if (run.status != 0) return shot;
    for (const auto& line : run.lines) {
        if (line.contains("echo")) shot.clickAt = -2; // the next stat is the click's frame
        if (!line.contains("stat")) continue;
        double bodies = line["value"]["bodies"], at = line["value"]["realtime"];
        if (shot.bodiesBefore < 0) shot.bodiesBefore = bodies;
        if (shot.clickAt == -2) shot.clickAt = at;
        // The rocket itself is one body more; a broken block adds its fragments.
        if (shot.brokeAt < 0 && bodies > shot.bodiesBefore + 2) shot.brokeAt = at;
    }
    return shot;
}

TEST(NewPlayer, OneClickOnTheCastleBreaksABlockWithinTwoSecondsOfTheClick) {
    FirstShot shot = runFirstShot();
    ASSERT_GT(shot.bodiesBefore, 100) << "the castle stands at the click: " << shot.out;
    ASSERT_GT(shot.clickAt, 0) << shot.out;
    ASSERT_GT(shot.brokeAt, 0) << "no block broke: " << shot.out;
    EXPECT_LE(shot.brokeAt - shot.clickAt, 2.0)
        << "clicked at " << shot.clickAt << " s, broke at " << shot.brokeAt;
}

/// The window at 640x360 after `frames` frames of the new player's start, with or without the click.
DecodedImage window(const std::string& dir, bool click, int framesAfter) {
    std::ofstream(dir + "/s.txt") << "frames 36\npress Canvas/Controls/Hint/Ok\nframes 6\n"
                                  << (click ? "mouse down 320 133\nframes 1\nmouse up 320 133\n"
                                            : "frames 1\n")
                                  << "frames " << framesAfter << "\n";
    std::string cmd =
        "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
        "'-screen 0 1280x720x24' '" +
        destructBinary() + "' --data-dir '" + makeTempDir() + "' --exec '" + dir +
        "/s.txt' --frame-dt 0.016667 --screenshot '" + dir + "/w.png' --frames 1 --size 640x360 >'" + dir +
        "/out.txt' 2>&1";
    int st = std::system(cmd.c_str());
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return {};
    return readPngFile(dir + "/w.png");
}

TEST(NewPlayerWindow, TheHoleShowsInThePictureThreeSecondsAfterTheBreak) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    FirstShot shot = runFirstShot();
    ASSERT_GT(shot.brokeAt, 0) << shot.out;
    // Frames from the click to three real seconds after the first break (one frame is 1/60 s).
    int after = int((shot.brokeAt - shot.clickAt + 3.0) * 60);
    std::string dir = makeTempDir();
    DecodedImage before = window(dir, false, 1), hit = window(dir, true, after);
    ASSERT_TRUE(before.ok && hit.ok) << "the game did not write its pictures";
    ASSERT_EQ(before.width, hit.width);
    // Round the crosshair in the middle of the window, clear of the HUD's bars and the tutorial.
    int changed = 0, all = 0;
    for (int y = 110; y < 250; ++y)
        for (int x = 220; x < 420; ++x, ++all) {
            size_t i = (size_t(y) * size_t(before.width) + size_t(x)) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(before.rgb[i + size_t(c)]) - int(hit.rgb[i + size_t(c)])));
            if (d > 40) ++changed;
        }
    EXPECT_GT(changed, all / 20) << changed << " of " << all << " pixels round the aimed point changed";
}

} // namespace
} // namespace destruct::test
