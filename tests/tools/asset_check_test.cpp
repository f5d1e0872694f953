// The shipped assets load without a single problem, and a broken asset is named by file and field.
#include "support/run_game.h"
#include "support/test_paths.h"

#include "platform/core/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace destruct::test {
namespace {

using Check = CommandRun;

// Runs the asset checker as a separate process, on the shipped assets and on temp folders holding
// a deliberate fault, and compares its exit status and messages. Status 0 stands for no problem, 1
// for at least one. Error output is merged into standard output, so a message is found on either
// stream. Faults are put into copies, which leaves the source tree as it was.
Check runChecker(const std::string& dir) {
    return runCommand(assetCheckBinary() + " '" + dir + "' 2>&1");
}

TEST(AssetCheck, ShippedAssetsAreClean) {
    Check c = runChecker(sourcePath("/assets"));
    EXPECT_EQ(c.status, 0) << c.output;
}

TEST(AssetCheck, ABrokenTemplateIsNamedByFileAndField) {
    std::string dir = makeTempDir();
    std::filesystem::create_directories(dir + "/templates/blocks");
    // The scale is a string where three numbers are expected. The child's name, piece, comes back
    // as the start of the field path in the message.
    std::ofstream(dir + "/templates/blocks/bad.json") << R"({"children":[{"name":"piece","scale":"big"}]})";
    Check c = runChecker(dir);
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.output.find("blocks/bad.json: piece.scale: expected [x, y, z]"), std::string::npos)
        << c.output;
}

/// A copy of the shipped assets with `english` taken out of the translation files of `codes`.
std::string assetsWithout(const std::string& english, const std::vector<std::string>& codes) {
    std::string dir = makeTempDir() + "/assets";
    std::filesystem::copy(sourcePath("/assets"), dir, std::filesystem::copy_options::recursive);
    for (auto& code : codes) {
        std::string path = dir + "/lang/" + code + ".json";
        // ordered_json keeps the keys in file order, so the rewritten file has the same entries in
        // the same order, less the erased one.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(std::ifstream(path));
        j.erase(english);
        std::ofstream(path) << j.dump(2);
    }
    return dir;
}

TEST(AssetCheck, AMissingWeaponCardPictureIsNamedByFileAndField) {
    std::string dir = makeTempDir() + "/assets";
    std::filesystem::copy(sourcePath("/assets"), dir, std::filesystem::copy_options::recursive);
    // The catalogue still names this picture, so the copy now holds one reference to a file that
    // does not exist.
    std::filesystem::remove(dir + "/icons/weapons/rocket.png");
    Check c = runChecker(dir);
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.output.find(
                  "weapons/catalogue.json: packs[0].guns[1].sprite: no icon file icons/weapons/rocket.png"),
              std::string::npos)
        << c.output;
}

/// A picture for a weapon card: a plain backdrop, a lower half of another colour when `twoTone` (a sky over
/// ground), and a grey square of `side` pixels in the middle.
std::vector<uint8_t> picture(int size, bool twoTone, int side) {
    std::vector<uint8_t> rgb(size_t(size * size * 3));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Both comparisons are strict, so a side of 40 covers offsets -19 to 19: 39 of 128
            // pixels, the 30 % named in the case below. A side of 96 gives 95 pixels, about 74 %,
            // and a side of 0 draws no square.
            bool square = std::abs(x - size / 2) < side / 2 && std::abs(y - size / 2) < side / 2;
            bool ground = twoTone && y >= size / 2;
            // Rows run from the top down with no padding, three bytes a pixel, so pixel (x, y)
            // starts at (y * size + x) * 3.
            uint8_t* p = &rgb[size_t((y * size + x) * 3)];
            p[0] = square ? 90 : ground ? 110 : 115;
            p[1] = square ? 90 : ground ? 112 : 158;
            p[2] = square ? 90 : ground ? 118 : 209;
        }
    return rgb;
}

TEST(AssetCheck, AWeaponPictureMustShowItsSubjectLargeOnAPlainBackdrop) {
    struct Case {
        const char* what;
        bool twoTone;
        int side;
        const char* named; ///< in the checker's output; empty: the picture passes
    };
    // Each failing picture breaks one rule: the small square sits on a plain backdrop, and the
    // two-coloured one has no square at all.
    const Case cases[] = {
        {"a subject framed by its bounds", false, 96, ""},
        {"a small rocket rendered at a fixed distance", false, 40, "its subject spans 30 % of the picture"},
        {"a hazard seen as sky over ground", true, 0, "has no plain backdrop"},
    };
    // One copy serves all cases, since each pass overwrites the same rocket picture before the
    // checker runs.
    std::string dir = makeTempDir() + "/assets";
    std::filesystem::copy(sourcePath("/assets"), dir, std::filesystem::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(
            writePng(dir + "/icons/weapons/rocket.png", 128, 128, picture(128, c.twoTone, c.side), error))
            << error;
        Check check = runChecker(dir);
        if (*c.named == 0) {
            EXPECT_EQ(check.status, 0) << check.output;
            continue;
        }
        EXPECT_EQ(check.status, 1);
        // The file and field are checked apart from the reason, because the reason changes with
        // the case and this part does not.
        EXPECT_NE(
            check.output.find("weapons/catalogue.json: packs[0].guns[1].sprite: icons/weapons/rocket.png"),
            std::string::npos)
            << check.output;
        EXPECT_NE(check.output.find(c.named), std::string::npos) << check.output;
    }
}

TEST(AssetCheck, ASeedMapWhoseLowestBlockIsNotOnTheGroundIsNamed) {
    struct Case {
        const char* what;
        const char* text;  ///< the first seed map's records
        const char* named; ///< in the checker's output; empty: the map passes
    };
    // The fourth number of a record shifts the expected height by a tenth of a metre per unit: a
    // cube at 5 rests at 0.00 m, one at 110 at 10.50 m. In the second case the cube at 15 lies
    // higher, so the one at 5 decides. A plank on end at 105 reaches down to 9.50 m, where a cube
    // at 105 just touches the ground at 10.00 m.
    const Case cases[] = {
        {"a cube on the ground with a turned plank on it", "0/0/0/105/0/0/0/0/100|2/0/0/115/0/71/0/0/71|",
         ""},
        {"built 10 m under the ground", "0/0/0/5/0/0/0/0/100|0/0/0/15/0/0/0/0/100|",
         "rests at 0.00 m, not on the ground at 10.00 m"},
        {"hanging half a metre over it", "0/0/0/110/0/0/0/0/100|", "rests at 10.50 m"},
        {"a plank stood on end, sunk", "2/0/0/105/0/0/0/71/71|", "rests at 9.50 m"},
    };
    std::string dir = makeTempDir() + "/assets";
    std::filesystem::copy(sourcePath("/assets"), dir, std::filesystem::copy_options::recursive);
    const std::string seedPath = dir + "/workshop/seed.json";
    nlohmann::ordered_json seed = nlohmann::ordered_json::parse(std::ifstream(seedPath));
    // Owner and map name are read from the seed file, so the expected message follows the shipped
    // data when it changes.
    const std::string owner = seed["accounts"][0]["nickname"];
    const std::string name = seed["accounts"][0]["maps"][0]["name"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the records differ between cases; the same tail closes each text, and the text of
        // the case before is replaced.
        seed["accounts"][0]["maps"][0]["text"] = std::string(c.text) + "%0/98";
        std::ofstream(seedPath) << seed.dump(1);
        Check check = runChecker(dir);
        if (*c.named == 0) {
            EXPECT_EQ(check.status, 0) << check.output;
            continue;
        }
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.output.find("seed.json: the map of \"" + owner + "\" in slot 0 (\"" + name +
                                    "\").text: its lowest block " + c.named),
                  std::string::npos)
            << check.output;
    }
}

TEST(AssetCheck, AScreenTextWithoutATranslationIsNamedWithTheLanguage) {
    // Left out of one file: that language is named.
    Check one = runChecker(assetsWithout("Continue", {"fr"}));
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.output.find("\"Continue\" has no French entry"), std::string::npos) << one.output;
    // The German file still has the entry, so a message about it would mean that one gap is blamed
    // on other languages.
    EXPECT_EQ(one.output.find("has no German entry"), std::string::npos) << one.output;
    // Left out of every file (a text a screen gained): every language is named, with the widget.
    Check all = runChecker(assetsWithout("Quit the game?", {"ru", "de", "fr", "es", "pt", "ja", "zh"}));
    EXPECT_EQ(all.status, 1);
    for (const char* language :
         {"Russian", "German", "French", "Spanish", "Portuguese", "Japanese", "Chinese"})
        EXPECT_NE(
            all.output.find("QuitConfirm/Question/Label: \"Quit the game?\" has no " + std::string(language)),
            std::string::npos)
            << all.output;
}

TEST(AssetCheck, TheMissingListIsReadyForATranslator) {
    std::string dir = assetsWithout("Quit the game?", {"ja"});
    // Standard error is dropped here, not merged, because standard output must parse as one JSON
    // document.
    std::string cmd = assetCheckBinary() + " --lang-missing '" + dir + "' 2>/dev/null";
    CommandRun run = runCommand(cmd);
    const std::string& out = run.output;
    // Printing the list does not make the run a success: the status is still 1 while an entry is
    // missing.
    EXPECT_EQ(run.status, 1);
    // Parsing without exceptions turns bad output into a discarded value, which fails the
    // is_object check below and prints the raw text.
    nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;
    // The whole document is compared, so a second language or another missing text would fail too.
    // The empty string is the place for the translation.
    EXPECT_EQ(j, nlohmann::json::parse(R"({"ja": {"Quit the game?": ""}})")) << out;
}

} // namespace
} // namespace destruct::test
