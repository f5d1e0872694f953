// Weapon pictures: the backdrop from the corners, the subject as what differs from it, and the limits.
#include "weapon_pictures.h"

#include "game/weapon_menu_ui.h"
#include "platform/scene/template.h"
#include "weapons/weaponer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stb/stb_image.h>

namespace destruct {

namespace {

// Checks that each weapon picture shows its subject large enough on a plain backdrop.
// checkWeaponPictures() walks the catalogue in the global template library, so the content must be
// loaded first. It decodes each picture to RGB and passes it to measureFill(), which takes the
// backdrop from the corners and measures the pixels that differ from it. The results are held
// against the limits below, and each failure becomes one line of text.
constexpr int kSameBackdrop = 12; // corner colours this close (0..255 a channel) are one plain backdrop
constexpr int kSubject = 24;      // a pixel this unlike the backdrop belongs to the subject
// Both limits must be met: span catches a subject drawn too small, share one that reaches far but
// covers few pixels, such as a thin line.
constexpr float kLeastSpan = 0.6f;
constexpr float kLeastShare = 0.05f;

struct Rgb {
    int r, g, b;
};

// The largest difference in any one channel, not a sum: (10, 10, 10) against (20, 15, 10) gives
// 10.
int unlike(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string percent(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f %%", double(v * 100));
    return buf;
}

} // namespace

PictureFill measureFill(int width, int height, const unsigned char* rgb) {
    auto at = [&](int x, int y) {
        const unsigned char* p = rgb + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    PictureFill fill;
    // Too small to have four separate corners. The default result has no plain backdrop, so the
    // caller reports it as such.
    if (width < 2 || height < 2) return fill;
    const Rgb corners[] = {at(0, 0), at(width - 1, 0), at(0, height - 1), at(width - 1, height - 1)};
    fill.plainBackdrop = true;
    for (const Rgb& c : corners)
        fill.plainBackdrop = fill.plainBackdrop && unlike(c, corners[0]) <= kSameBackdrop;
    // The mean of the corners, each quarter rounded down: four corners of 255 give 4 * 63 = 252.
    // The loss is at most 3 a channel, well under kSubject.
    Rgb backdrop{0, 0, 0};
    for (const Rgb& c : corners)
        backdrop = {backdrop.r + c.r / 4, backdrop.g + c.g / 4, backdrop.b + c.b / 4};
    // The box starts inside out, so the first subject pixel sets all four sides.
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    size_t count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (unlike(at(x, y), backdrop) > kSubject) {
                ++count;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // A blank picture keeps span and share at 0 and so fails the size limits.
    if (count == 0) return fill;
    // Larger side against larger side: a 60 by 40 subject in a 100 by 50 picture spans 60 / 100 =
    // 0.6, which just meets the limit.
    fill.span = float(std::max(x1 - x0 + 1, y1 - y0 + 1)) / float(std::max(width, height));
    fill.share = float(count) / float(width * height);
    return fill;
}

std::vector<std::string> checkWeaponPictures(const std::string& assetsDir) {
    std::vector<std::string> out;
    const Template* t = TemplateLibrary::global().find(kWeaponCatalogue);
    const Weaponer* w = t ? t->root().get<Weaponer>() : nullptr;
    // Without a loaded catalogue there is nothing to check, and the result is empty.
    if (!w) return out;
    const std::string file = assetsDir + "/templates/" + kWeaponCatalogue + ".json";
    for (size_t p = 0; p < w->packs.size(); ++p)
        for (size_t g = 0; g < w->packs[p].guns.size(); ++g) {
            const std::string& sprite = w->packs[p].guns[g].sprite;
            std::string png = assetsDir + "/" + sprite + ".png";
            if (sprite.empty() || !std::filesystem::is_regular_file(png)) continue;
            std::string field = file + ": packs[" + std::to_string(p) + "].guns[" + std::to_string(g) +
                                "].sprite: " + sprite + ".png";
            int width = 0, height = 0, channels = 0;
            // The final 3 asks for three channels whatever the file holds, which is the layout
            // measureFill() reads.
            unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
            if (!pixels) {
                out.push_back(field + " is no readable PNG");
                continue;
            }
            PictureFill fill = measureFill(width, height, pixels);
            // The measurements are plain numbers, so the pixels can be released before the limits
            // are checked.
            stbi_image_free(pixels);
            if (!fill.plainBackdrop)
                out.push_back(field + " has no plain backdrop (./dev icons draws each weapon on one)");
            else if (fill.span < kLeastSpan || fill.share < kLeastShare)
                out.push_back(field + ": its subject spans " + percent(fill.span) +
                              " of the picture and covers " + percent(fill.share) + " (at least " +
                              percent(kLeastSpan) + " and " + percent(kLeastShare) +
                              "; ./dev icons frames it by its bounds)");
        }
    return out;
}

} // namespace destruct
