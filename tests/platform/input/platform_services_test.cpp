// System language from the locale, the headless clipboard, and which addresses may be opened.
#include "platform/input/clipboard.h"
#include "platform/input/open_url.h"
#include "platform/input/system_language.h"
#include "support/run_game.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace destruct {
namespace {

// Checks the locale mapping directly and through the environment, the clipboard, and the opening
// of addresses with both a recording opener and a real child process. The locale variables, PATH
// and the installed opener belong to the whole process, so the tests put them back or clear them.
// The last test relies on this: with no opener installed, openUrl starts the xdg-open it finds on
// PATH.
TEST(SystemLanguage, LocaleNamesMapToLanguages) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"en_US.UTF-8", SystemLanguage::English},
        {"C", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"ru_RU.UTF-8", SystemLanguage::Russian},
        {"de_AT", SystemLanguage::German},
        {"fr_CA.utf8", SystemLanguage::French},
        {"es", SystemLanguage::Spanish},
        {"pt_BR.UTF-8", SystemLanguage::Portuguese},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"zh", SystemLanguage::Chinese},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
        {"zh_Hant_HK", SystemLanguage::ChineseTraditional},
        {"sr_RS@latin", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (auto& c : cases)
        EXPECT_EQ(languageOfLocale(c.locale), c.language) << c.locale;
}

// Saves the locale variables before a test and restores them in the destructor, which runs even
// when an assertion has failed.
class LocaleEnv : public ::testing::Test {
  protected:
    LocaleEnv() {
        for (const char* v : kVars)
            saved_.push_back(std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
    }
    ~LocaleEnv() override {
        for (size_t i = 0; i < std::size(kVars); ++i)
            saved_[i] ? setenv(kVars[i], saved_[i]->c_str(), 1) : unsetenv(kVars[i]);
    }
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  private:
    // Parallel to kVars by index. nullopt means the variable was unset, which is kept apart from
    // set but empty so that it can be restored exactly.
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnv, TheFirstSetLocaleVariableWins) {
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "", 1);
    // The machine running the test may have LC_ALL set, and it would win over LANG.
    unsetenv("LC_ALL");
    EXPECT_EQ(systemLanguage(), SystemLanguage::German) << "an empty variable is skipped";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(systemLanguage(), SystemLanguage::Japanese);
}

TEST(Clipboard, HeadlessTextRoundTrips) {
    Clipboard::setText("3/2/2/105/-40/0/71/0/71|");
    EXPECT_EQ(Clipboard::text(), "3/2/2/105/-40/0/71/0/71|");
    Clipboard::setText("");
    EXPECT_EQ(Clipboard::text(), "");
}

TEST(OpenUrl, OnlyWebAddressesReachTheOpener) {
    std::vector<std::string> opened;
    // The lambda holds a reference to the local vector, so the opener must be cleared before this
    // test returns.
    setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    const char* good[] = {"https://example.org/eula?x=1&y=2", "HTTP://example.org", "http://127.0.0.1:8080/"};
    // Covers other schemes, a missing host, a space or newline inside the address, and a leading
    // dash.
    const char* bad[] = {"file:///etc/passwd", "javascript:alert(1)", "https://",
                         "https:///path",      "http://host/a b",     "http://host/\n--flag",
                         "-https://x",         "ftp://host",          ""};
    for (const char* u : good)
        EXPECT_TRUE(openUrl(u)) << u;
    for (const char* u : bad)
        EXPECT_FALSE(openUrl(u)) << u;
    setUrlOpener(nullptr);
    // Compares order and count too, so a refused address that still reached the opener would show
    // up here.
    EXPECT_EQ(opened, (std::vector<std::string>(std::begin(good), std::end(good))));
}

TEST(OpenUrl, TheDesktopsOpenerGetsTheAddressAsOneArgumentAndIsReaped) {
    // A stand-in xdg-open first on PATH writes down what it was given.
    std::string dir = test::makeTempDir(), seen = dir + "/seen.txt";
    std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nprintf '%s|%s|%s' \"$$\" \"$#\" \"$1\" > '" << seen
                                     << ".tmp'\nmv '" << seen << ".tmp' '" << seen << "'\n";
    std::filesystem::permissions(dir + "/xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    // A shell would end the command at & or ; and expand $HOME, so any pass through one would
    // change the text.
    const std::string url = "https://example.org/a?b=1&c=$HOME;x";
    EXPECT_TRUE(openUrl(url));
    // Waits up to 200 * 25 ms = 5 s. PATH is put back only afterwards, as the script itself needs
    // it to find mv.
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    setenv("PATH", oldPath.c_str(), 1);
    std::ifstream in(seen);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t bar = got.find('|');
    // Also stops the test here if the wait ran out, since a missing file reads as an empty string.
    ASSERT_NE(bar, std::string::npos) << got;
    EXPECT_EQ(got.substr(bar + 1), "1|" + url) << "no shell sees the address";
    // The reaper thread collects the child: a child left unreaped stays in /proc as a zombie.
    const std::string proc = "/proc/" + got.substr(0, bar);
    // Allows another 5 s, because the child may still be exiting when its output appears.
    for (int i = 0; i < 500 && std::filesystem::exists(proc); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(proc)) << "the opener's process is left unreaped";
}

} // namespace
} // namespace destruct
