// PNG output: images survive a decode exactly, repetitive images compress, bad sizes are refused.
#include "platform/core/png_writer.h"

#include "support/png_decoder.h"
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Generates RGB images of three kinds and sends them through the encoder, then either decodes them
// for comparison or measures the size. The seed is fixed, so a given size and kind yield the same
// bytes in every run.
std::vector<uint8_t> pattern(int w, int h, int kind) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    uint32_t seed = 12345;
    for (size_t i = 0; i < rgb.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        switch (kind) {
        case 0:
            rgb[i] = uint8_t(seed >> 24);
            break; // noise: no matches to find
        case 1:
            // i / 3 is the pixel index, so all three channels of a pixel get the same grey and
            // every row is alike. At width 300, column 150 gives 150 * 255 / 300 = 127 and the
            // last column 254.
            rgb[i] = uint8_t((i / 3 % size_t(w)) * 255 / size_t(w));
            break; // gradient rows
        default:
            rgb[i] = 200;
            break; // flat
        }
    }
    return rgb;
}

TEST(PngWriter, ImagesDecodeToTheSamePixels) {
    struct Case {
        int w, h, kind;
    };
    for (Case c : {Case{1, 1, 0}, Case{17, 5, 0}, Case{300, 200, 1}, Case{64, 64, 2}, Case{3, 700, 1}}) {
        auto rgb = pattern(c.w, c.h, c.kind);
        DecodedImage img = decodePng(encodePng(c.w, c.h, rgb));
        ASSERT_TRUE(img.ok) << c.w << "x" << c.h;
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.rgb, rgb) << c.w << "x" << c.h << " kind " << c.kind;
    }
}

TEST(PngWriter, FlatImagesCompressWell) {
    auto rgb = pattern(640, 360, 2);
    // The raw image is 640 * 360 * 3 = 691200 bytes, so the file must stay under 13824.
    EXPECT_LT(encodePng(640, 360, rgb).size(), rgb.size() / 50);
}

TEST(PngWriter, WritingReportsBadSizesAndUnwritablePaths) {
    std::string error;
    // A 4 x 4 image needs 48 bytes; five must be refused.
    EXPECT_FALSE(writePng(makeTempDir() + "/a.png", 4, 4, std::vector<uint8_t>(5), error));
    EXPECT_NE(error.find("does not match"), std::string::npos);
    EXPECT_FALSE(writePng("/nonexistent-dir/x/a.png", 1, 1, {1, 2, 3}, error));
    EXPECT_EQ(error, "cannot write /nonexistent-dir/x/a.png");
    std::string path = makeTempDir() + "/ok.png";
    ASSERT_TRUE(writePng(path, 2, 1, {255, 0, 0, 0, 0, 255}, error)) << error;
    EXPECT_EQ(readPngFile(path).rgb, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
}

} // namespace
} // namespace destruct::test
