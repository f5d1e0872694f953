// The windowed game under a virtual X display: the demo yard's screenshot shows sky, ground and blocks.
#include "support/png_decoder.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace destruct::test {
namespace {

bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

/// Runs the game windowed on a virtual display; returns the exit status.
int shoot(const std::string& dir, const std::string& extraScript, const std::string& png,
          const std::string& size) {
    std::string script = dir + "/shot.txt";
    std::string demo = sourcePath("/assets/scripts/demo_scene.txt");
    std::string cmd = "cat '" + demo + "' > '" + script + "' && printf '%s\\n' '" + extraScript + "' >> '" +
                      script + "' && ";
    // The tests run with the dummy video driver; this one needs X. The GL driver and the session bus keep
    // a few allocations until exit, which are theirs, so leak checking stays off for this child only.
    cmd +=
        "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 "
        "1280x720x24' '" +
        destructBinary() + "' --scene empty --data-dir '" + dir + "/data' --exec '" + script +
        "' --screenshot '" + png + "' --frames 120 --size " + size + " >'" + dir + "/out.txt' 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Rgb {
    int r, g, b;
};

Rgb at(const DecodedImage& img, int x, int y) {
    const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

/// Share of pixels in rows y0..y1 and columns x0..x1 (all columns by default) that satisfy `test`.
template <class F> double share(const DecodedImage& img, int y0, int y1, F test, int x0 = 0, int x1 = -1) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < (x1 < 0 ? img.width : x1); ++x, ++all)
            hits += test(at(img, x, y)) ? 1 : 0;
    return all ? double(hits) / all : 0;
}

TEST(Screenshot, TheDemoYardShowsSkyGroundBlocksAndWidgets) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = makeTempDir(), png = dir + "/shot.png";
    ASSERT_EQ(shoot(dir, "echo ready", png, "640x360"), 0) << "see " << dir << "/out.txt";
    DecodedImage img = readPngFile(png);
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);

    double sum = 0, sq = 0;
    for (uint8_t v : img.rgb) {
        sum += v;
        sq += double(v) * v;
    }
    double mean = sum / double(img.rgb.size());
    EXPECT_GT(std::sqrt(sq / double(img.rgb.size()) - mean * mean), 20) << "the picture is not blank";

    auto sky = [](Rgb c) { return c.b > c.r + 15 && c.b >= c.g && c.b > 90; };
    auto grass = [](Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; };
    auto brick = [](Rgb c) { return c.r > c.g + 35 && c.r > c.b + 35; };
    EXPECT_GT(share(img, 0, 60, sky, 200), 0.8) << "the top rows are sky (right of the panel)";
    EXPECT_GT(share(img, 300, 360, grass), 0.8) << "the bottom rows are ground";
    EXPECT_GT(share(img, 120, 210, brick, 200), 0.02) << "the brick wall stands in the middle";

    // The demo's panel: a dark translucent box at the top left with white text and a red button.
    auto panel = [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 110; };
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto red = [](Rgb c) { return c.r > 170 && c.g < 110 && c.b < 100; };
    EXPECT_GT(share(img, 12, 100, panel, 12, 180), 0.4) << "the panel is drawn";
    EXPECT_GT(share(img, 12, 30, white, 12, 180), 0.05) << "its title is drawn";
    EXPECT_GT(share(img, 80, 100, red, 12, 180), 0.2) << "its button is drawn";
}

} // namespace
} // namespace destruct::test
