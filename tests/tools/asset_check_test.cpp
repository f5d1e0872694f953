// The shipped assets load without a single problem, and a broken asset is named by file and field.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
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

/// A copy of the shipped assets with `english` taken out of the translation files of `codes`.
std::string assetsWithout(const std::string& english, const std::vector<std::string>& codes) {
    std::string dir = makeTempDir() + "/assets";
    std::filesystem::copy(sourcePath("/assets"), dir, std::filesystem::copy_options::recursive);
    for (auto& code : codes) {
        std::string path = dir + "/lang/" + code + ".json";
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(std::ifstream(path));
        j.erase(english);
        std::ofstream(path) << j.dump(2);
    }
    return dir;
}

TEST(AssetCheck, AMissingWeaponCardPictureIsNamedByFileAndField) {
    std::string dir = makeTempDir() + "/assets";
    std::filesystem::copy(sourcePath("/assets"), dir, std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir + "/icons/weapons/rocket.png");
    Check c = runChecker(dir);
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.output.find(
                  "weapons/catalogue.json: packs[0].guns[1].sprite: no icon file icons/weapons/rocket.png"),
              std::string::npos)
        << c.output;
}

TEST(AssetCheck, AScreenTextWithoutATranslationIsNamedWithTheLanguage) {
    // Left out of one file: that language is named.
    Check one = runChecker(assetsWithout("Continue", {"fr"}));
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.output.find("\"Continue\" has no French entry"), std::string::npos) << one.output;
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
    std::string cmd = assetCheckBinary() + " --lang-missing '" + dir + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;
    EXPECT_EQ(j, nlohmann::json::parse(R"({"ja": {"Quit the game?": ""}})")) << out;
}

} // namespace
} // namespace destruct::test
