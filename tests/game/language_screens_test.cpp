// The eight languages in the built game: the console reaches the manager, the settings page's selector
// switches the screens live and the choice survives a restart; under a real window every shown text has
// its glyphs and stays inside its widget, in the pause menu over the HUD and in the editor.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace destruct::test {
namespace {

// Checks translations by two routes. Console runs switch the language and read the widget texts
// back, with a second run on the same data directory to see the choice kept. Rendered runs write a
// report of the texts in a frame, which is checked for missing glyphs and overflow. A language is
// known throughout by its position in this table, so the order must match the numbers that
// ChangeLanguage and the settings selector take: 2 is German and 6 is Japanese.
const char* const kCodes[] = {"en", "ru", "de", "fr", "es", "pt", "ja", "zh"};
const std::string kMenu = "Canvas/PauseMenuRoot/PauseMenu/";

/// The shipped translation of `english` into language `index` (English itself for 0).
std::string shipped(const std::string& english, int index) {
    if (index == 0) return english;
    std::ifstream in(sourcePath("/assets/lang/") + kCodes[index] + ".json");
    // The language files are keyed by the English text, and a key that is absent gives an empty
    // string. A file that is missing or malformed makes parse throw.
    return nlohmann::json::parse(in).value(english, "");
}

std::string shownText(const GameRun& run, const std::string& path) {
    // Returns the first reply for the path, so a script that queries one widget twice has to
    // collect the replies itself, as the test below does for Continue.
    for (auto& l : run.lines)
        if (l.value("widget", "") == path) return l["value"].value("text", "");
    return "";
}

TEST(LanguageScreens, TheConsoleAndTheSelectorSwitchLiveAndTheChoiceIsKept) {
    std::string data = makeTempDir() + "/data";
    // The Continue label is first read before "key cancel" opens the pause menu, so a hidden text
    // must switch too. The second switch goes through the selector, with 6 chosen over the 2 set
    // by the call.
    GameRun first = runGame("frames 5\n"
                            "call LanguageManager.ChangeLanguage 2\n"
                            "frames 1\n"
                            "get LanguageManager.langNum\n"
                            "widget " +
                                kMenu +
                                "Side/Continue/Label\nkey cancel\nframes 1\n"
                                "select " +
                                kMenu +
                                "Pages/Game/Language/Control 6\n"
                                "frames 1\n"
                                "widget " +
                                kMenu +
                                "Side/Continue/Label\n"
                                "widget " +
                                kMenu + "Pages/Game/StickMode/Control\nkey cancel\nframes 1\n",
                            {"--data-dir", data});
    ASSERT_EQ(first.status, 0) << first.stdoutText << first.stderrText;
    ASSERT_TRUE(first.first("get"));
    EXPECT_EQ((*first.first("get"))["value"], 2);
    std::vector<std::string> continues;
    for (auto& l : first.lines)
        if (l.value("widget", "") == kMenu + "Side/Continue/Label") continues.push_back(l["value"]["text"]);
    // The replies keep the script's order: German after the call, then Japanese after the
    // selector.
    EXPECT_EQ(continues, (std::vector<std::string>{"Weiter", "続ける"}));
    const nlohmann::json* stick = nullptr;
    // The pointer refers into first.lines, which must stay unchanged while it is in use.
    for (auto& l : first.lines)
        if (l.value("widget", "") == kMenu + "Pages/Game/StickMode/Control") stick = &l["value"];
    ASSERT_TRUE(stick);
    EXPECT_EQ((*stick)["options"][0], "固定") << "option lists switch too";

    // This script chooses no language itself, so the 6 it reads can only come from the data
    // directory.
    GameRun again = runGame("frames 10\n"
                            "get LanguageManager.langNum\n"
                            "key cancel\n"
                            "frames 1\n"
                            "widget " +
                                kMenu +
                                "Side/Continue/Label\n"
                                "widget " +
                                kMenu + "Pages/Game/Language/Control\n",
                            {"--data-dir", data});
    ASSERT_EQ(again.status, 0) << again.stderrText;
    EXPECT_EQ((*again.first("get"))["value"], 6) << "the stored choice comes back";
    EXPECT_EQ(shownText(again, kMenu + "Side/Continue/Label"), "続ける");
    for (auto& l : again.lines)
        if (l.value("widget", "") == kMenu + "Pages/Game/Language/Control") {
            EXPECT_EQ(l["value"]["index"], 6) << "the selector shows the language in use";
        }
}

bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

/// Renders the game under a virtual display after `script` and returns the frame's text report.
nlohmann::json renderTexts(const std::string& dir, const std::string& name, const std::string& script) {
    std::string scriptFile = dir + "/" + name + ".txt", report = dir + "/" + name + ".json";
    // The temporary stream closes at the end of the statement, so the script is fully on disk
    // before the game starts and reads it.
    std::ofstream(scriptFile) << script;
    std::string cmd =
        "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 "
        "1280x720x24' '" +
        destructBinary() + "' --scene game --data-dir '" + dir + "/data' --exec '" + scriptFile +
        "' --screenshot '" + dir + "/" + name + ".png' --text-report '" + report +
        "' --frames 3 --size 1280x720 >'" + dir + "/" + name + ".out' 2>&1";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "see " << dir << "/" << name << ".out";
    std::ifstream in(report);
    // Parsing with exceptions off turns a missing or broken report into a discarded value. That is
    // not an array, so checkTexts stops at its first assertion and no exception is thrown.
    return nlohmann::json::parse(in, nullptr, false);
}

/// Every shown character has a glyph and every text stays in its widget; `expect` is among the texts.
void checkTexts(const nlohmann::json& texts, const std::string& expect, const std::string& screen) {
    ASSERT_TRUE(texts.is_array()) << screen;
    bool found = false;
    for (auto& t : texts) {
        std::string text = t["text"];
        found = found || text == expect;
        EXPECT_TRUE(t["missingGlyphs"].empty())
            << screen << ": \"" << text << "\" misses " << t["missingGlyphs"];
        // The space used is held against the widget's width and height, entries 2 and 3 of rect,
        // with half a unit to spare: a text 200.5 wide still passes in a widget 200 wide.
        EXPECT_LE(t["used"][0].get<float>(), t["rect"][2].get<float>() + 0.5f)
            << screen << ": \"" << text << "\" is too wide";
        EXPECT_LE(t["used"][1].get<float>(), t["rect"][3].get<float>() + 0.5f)
            << screen << ": \"" << text << "\" is too tall";
    }
    // Without this an empty report, or one from the wrong screen, would pass, since the loop
    // checks only the texts it is given.
    EXPECT_TRUE(found) << screen << " shows \"" << expect << "\"";
}

class LanguageRender : public ::testing::TestWithParam<int> {};

TEST_P(LanguageRender, EveryShownTextHasItsGlyphsAndFitsItsWidget) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    int lang = GetParam();
    // Both renders share the directory and its saved data, and their different names keep the
    // script, report and picture files apart.
    std::string dir = makeTempDir(),
                choose = "call LanguageManager.ChangeLanguage " + std::to_string(lang) + "\n";
    // The pause menu's settings page over the HUD.
    checkTexts(renderTexts(dir, "menu", choose + "frames 2\nkey cancel\nframes 2\n"),
               shipped("Continue", lang), std::string(kCodes[lang]) + " pause menu and HUD");
    // The editor, with its welcome hint.
    checkTexts(renderTexts(dir, "editor", choose + "frames 40\npress Canvas/BuildButton\nframes 30\n"),
               shipped("Undo", lang), std::string(kCodes[lang]) + " editor");
}

// The end of Range is left out, so this gives 0 to 7, one for each entry of kCodes. A ninth
// language needs both the table and this bound extended. The code becomes the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(EightLanguages, LanguageRender, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kCodes[i.param]); });

} // namespace
} // namespace destruct::test
