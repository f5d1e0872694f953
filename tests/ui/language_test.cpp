// Languages: the system-language table, the stored choice and its delayed apply, clamping, empty
// entries, line breaks, gone texts, preparing translation arrays, the authoring tool, and the manager
// translating the texts and option lists that screens write in English.
#include "platform/input/clipboard.h"
#include "platform/input/system_language.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "ui/language_controller.h"
#include "ui/language_manager.h"
#include "ui/text_language.h"
#include "ui/translations.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace destruct::test {
namespace {

// Follows a language choice from the locale variables or the stored preference, through the
// manager, to the texts on screen, and then tests the tool that fills in translations. The fixture
// supplies an empty preference store and a canvas. Tests usually add texts first, then create the
// manager and run frames, because the choice is applied only after a short delay in game time. The
// locale, the current store and the translation table are shared by the whole process, so
// destructors put them back or clear them.
const std::vector<std::string> kPlay = {"Play",  "Играть", "Spielen", "Jouer",
                                        "Jugar", "Jogar",  "プレイ",  "开始"};

/// Sets the locale variables for one test and puts them back after it.
class ScopedLocale {
  public:
    // A null argument unsets the variable, so the locale of the machine running the tests can't
    // decide the result.
    ScopedLocale(const char* lcAll, const char* lcMessages) {
        // Values are copied before anything is set, because the pointer from getenv may not
        // survive a later setenv.
        for (const char* v : kVars)
            saved_.push_back(std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
        lcAll ? setenv("LC_ALL", lcAll, 1) : unsetenv("LC_ALL");
        lcMessages ? setenv("LC_MESSAGES", lcMessages, 1) : unsetenv("LC_MESSAGES");
    }
    ~ScopedLocale() {
        // A variable that was not set is removed again, not left as an empty string.
        for (size_t i = 0; i < std::size(kVars); ++i)
            saved_[i] ? setenv(kVars[i], saved_[i]->c_str(), 1) : unsetenv(kVars[i]);
    }

  private:
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES"};
    // One entry for each name in kVars, in that order; nullopt means the variable was not set.
    std::vector<std::optional<std::string>> saved_;
};

TEST(SystemLanguageIndex, TheTableAndTheChineseLocales) {
    ScopedLocale none(nullptr, nullptr);
    struct Case {
        std::vector<std::string> preferred;
        int index;
    };
    // Index 0 is both English and the fallback, so Italian, Korean and traditional Chinese end
    // there. With several preferred languages the first one decides: de_AT before en gives 2.
    const Case cases[] = {
        {{"en_GB"}, 0}, {{"ru_RU"}, 1}, {{"de_AT", "en"}, 2}, {{"fr_CA"}, 3},       {{"es_MX"}, 4},
        {{"pt_BR"}, 5}, {{"ja_JP"}, 6}, {{"zh"}, 7},          {{"zh_CN.UTF-8"}, 7}, {{"zh_SG"}, 7},
        {{"zh_TW"}, 0}, {{"zh_HK"}, 0}, {{"it_IT"}, 0},       {{"ko_KR"}, 0},       {{"sr_RS@latin"}, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(LanguageManager::indexOfSystemLanguage(systemLanguageOf(c.preferred)), c.index)
            << c.preferred.front();
    ScopedLocale messages(nullptr, "ru_RU.UTF-8");
    EXPECT_EQ(systemLanguageOf({"de_DE"}), SystemLanguage::Russian) << "LC_MESSAGES overrides the desktop";
}

class LanguageTest : public SceneTestContext {
  protected:
    // The store opens in a new directory, so no choice from another test or an earlier run is
    // found in it.
    LanguageTest() : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        canvas_ = entity("Canvas");
        canvas_->add<Canvas>();
    }
    ~LanguageTest() override {
        Translations::global().clear();
        // The scene belongs to the base class and is destroyed after store_, so the current store
        // must be null by then or it would point to a freed object.
        PrefStore::setCurrent(nullptr);
    }
    PrefStore& prefs() { return *store_; }
    LanguageManager* manager() {
        // Created on the first call, so a test decides when: stored preferences and texts can be
        // set up before the manager exists.
        if (!manager_) manager_ = entity("Languages")->add<LanguageManager>();
        return manager_;
    }
    /// A text widget under the canvas (or `parent`) with translations.
    TextLanguage* translated(const std::string& name, std::vector<std::string> entries,
                             Entity* parent = nullptr) {
        Entity* e = entity(name, {}, parent ? parent : canvas_);
        // This must come before the move below, which leaves entries without its strings.
        e->add<Text>()->text = entries.empty() ? "" : entries[0];
        auto* tl = e->add<TextLanguage>();
        tl->LanguageText = std::move(entries);
        return tl;
    }
    static std::string textOf(const TextLanguage* tl) { return tl->entity().get<Text>()->text; }
    /// A translation table of the given rows, as the game reads it from assets/lang.
    void table(const std::vector<std::vector<std::string>>& rows) {
        std::string dir = makeTempDir();
        // Column 0 is the English key and gets no file. For the row of "Play", the file of
        // language 2 holds {"Play": "Spielen"}. Each row therefore needs kLanguageCount entries.
        for (int i = 1; i < kLanguageCount; ++i) {
            nlohmann::json j = nlohmann::json::object();
            for (auto& r : rows)
                j[r[0]] = r[size_t(i)];
            std::ofstream(dir + "/" + kLanguageCodes[size_t(i)] + ".json") << j.dump();
        }
        // load returns a list of problems, so empty means success. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(Translations::global().load(dir).empty());
    }

    Entity* canvas_ = nullptr;

  private:
    std::unique_ptr<PrefStore> store_;
    LanguageManager* manager_ = nullptr;
};

TEST_F(LanguageTest, TheStoredLanguageIsAppliedAFiftiethOfASecondAfterTheStartAndWins) {
    ScopedLocale german("de_DE.UTF-8", nullptr);
    prefs().setInt(prefkey::kLangNum, 3);
    TextLanguage* play = translated("Play", kPlay);
    manager();
    // The delay runs from the manager's start, so after two frames of 1/60 s it is not over yet.
    // The 0.05 s below go well past it.
    frames(2);
    EXPECT_EQ(manager()->langNum, 0) << "texts start in the first language";
    EXPECT_EQ(textOf(play), "Play");
    simulate(0.05);
    EXPECT_EQ(manager()->langNum, 3) << "the stored choice beats the German desktop";
    EXPECT_EQ(textOf(play), "Jouer");
}

TEST_F(LanguageTest, WithoutAStoredChoiceTheSystemLanguageIsAppliedAndStored) {
    ScopedLocale german("de_DE.UTF-8", nullptr);
    TextLanguage* play = translated("Play", kPlay);
    manager();
    simulate(0.1);
    EXPECT_EQ(textOf(play), "Spielen");
    // The default of -1 tells a missing entry apart from a stored 0, which is English.
    EXPECT_EQ(prefs().getInt(prefkey::kLangNum, -1), 2);
}

TEST_F(LanguageTest, WhileTimeStandsStillTheLanguageWaits) {
    ScopedLocale german("de_DE.UTF-8", nullptr);
    TextLanguage* play = translated("Play", kPlay);
    manager();
    // With a time scale of 0, a whole real second of frames adds no game time, so the delay can't
    // run out and nothing is stored.
    clock().timeScale = 0;
    simulateReal(1);
    EXPECT_EQ(textOf(play), "Play") << "the delay counts game time";
    EXPECT_FALSE(prefs().has(prefkey::kLangNum));
    clock().timeScale = 1;
    simulate(0.06);
    EXPECT_EQ(textOf(play), "Spielen");
}

TEST_F(LanguageTest, IndicesAreClampedAndEmptyEntriesKeepTheText) {
    TextLanguage* play = translated("Play", kPlay);
    TextLanguage* half = translated("Half", {"Half", "", "Hälfte"});
    manager();
    frames(1);
    play->ChangeLanguage(12);
    EXPECT_EQ(textOf(play), "开始") << "12 shows the last entry";
    play->ChangeLanguage(-3);
    EXPECT_EQ(textOf(play), "Play");
    half->ChangeLanguage(2);
    // German is shown first on purpose: falling back to the first entry would give "Half", so
    // "Hälfte" proves that the shown text was kept.
    half->ChangeLanguage(1);
    EXPECT_EQ(textOf(half), "Hälfte") << "an empty entry keeps what is shown";
    manager()->ChangeLanguage(12);
    EXPECT_EQ(manager()->langNum, 7);
    EXPECT_EQ(prefs().getInt(prefkey::kLangNum), 7) << "only a language that exists is stored";
}

TEST_F(LanguageTest, BothLineBreakMarkersBecomeLineBreaks) {
    TextLanguage* t = translated("Two", {"One< >two", "Раз<>два", "Eins< >zwei<>drei"});
    // No frame runs in this test, so the component is initialized by hand before the language
    // changes.
    t->Initialize();
    // The German entry holds both markers in one string, so it also shows that one kind does not
    // stop the other from being replaced.
    for (auto [lang, want] : {std::pair{0, "One\ntwo"}, {1, "Раз\nдва"}, {2, "Eins\nzwei\ndrei"}}) {
        t->ChangeLanguage(lang);
        EXPECT_EQ(textOf(t), want);
    }
}

TEST_F(LanguageTest, ATextWhoseEntityIsGoneIsSkipped) {
    TextLanguage* gone = translated("Gone", kPlay);
    TextLanguage* kept = translated("Kept", kPlay);
    manager();
    frames(1);
    ASSERT_EQ(manager()->textes.size(), 2u);
    scene().destroy(&gone->entity());
    manager()->ChangeLanguage(1); // in the same frame: the entity is being removed
    EXPECT_EQ(textOf(kept), "Играть");
    EXPECT_EQ(textOf(gone), "Play");
    // After this frame the destroyed entity is gone, so the pointer named gone must not be used
    // any more. The next language change works on the one text left.
    frames(1);
    manager()->ChangeLanguage(2);
    EXPECT_EQ(textOf(kept), "Spielen");
    EXPECT_EQ(manager()->textes.size(), 1u);
}

TEST_F(LanguageTest, SetLangGrowsTheArrayAndCopiesWhatItHad) {
    TextLanguage* t = translated("Quit", {"old", "Выход", "Beenden"});
    t->entity().get<Text>()->text = "Quit";
    t->entity().get<Text>()->fontStyle = FontStyle::Bold;
    // The array already has three entries, so it is not cut to two, but entry 0 is taken anew from
    // the widget: "old" becomes "Quit".
    t->SetLang(2);
    EXPECT_EQ(t->LanguageText, (std::vector<std::string>{"Quit", "Выход", "Beenden"})) << "big enough: kept";
    t->SetLang(7);
    EXPECT_EQ(t->LanguageText, (std::vector<std::string>{"Quit", "Выход", "Beenden", "", "", "", ""}));
    EXPECT_EQ(t->entity().get<Text>()->fontStyle, FontStyle::Normal) << "more than five languages";
    t->multilang = true;
    // With multilang set the call changes nothing: the array stays at 7 entries instead of growing
    // to 9.
    t->SetLang(9);
    EXPECT_EQ(t->LanguageText.size(), 7u) << "a text that is not translated is left alone";
}

TEST_F(LanguageTest, StartRemovesComponentsWithoutAWidgetAndWhitensFreeTexts) {
    Entity* bare = entity("Bare", {}, canvas_);
    bare->add<TextLanguage>();
    TextLanguage* count = translated("Count", {"17/250"});
    count->multilang = true;
    // The entity is kept because the component is about to be removed, and a pointer to it could
    // not be used to check that.
    Entity* numbers = &count->entity();
    Entity* button = entity("Button", {}, canvas_);
    button->add<Button>();
    // The label sits two levels below the button, so the search for a button has to go past the
    // direct parent.
    TextLanguage* label = translated("Label", kPlay, entity("Inner", {}, button));
    label->entity().get<Text>()->color = {0.2f, 0.2f, 0.2f, 1};
    TextLanguage* free = translated("Free", kPlay);
    manager();
    frames(2);
    EXPECT_EQ(bare->get<TextLanguage>(), nullptr);
    EXPECT_EQ(numbers->get<TextLanguage>(), nullptr);
    EXPECT_FLOAT_EQ(label->entity().get<Text>()->color.r, 0.2f) << "a label under a button keeps its colour";
    EXPECT_FLOAT_EQ(free->entity().get<Text>()->color.r, 1.0f);
    // Only the label and the free text remain; the bare entity and the counter lost their
    // components.
    EXPECT_EQ(manager()->textes.size(), 2u);
}

TEST_F(LanguageTest, TheManagerTranslatesWhatScreensWriteInEnglish) {
    table({kPlay,
           {"Invalid word:", "Недопустимое слово:", "Unzulässiges Wort:", "Mot interdit :",
            "Palabra no permitida:", "Palavra não permitida:", "使えない単語：", "不允许的词："},
           {"Fixed", "Неподвижный", "Fest", "Fixe", "Fijo", "Fixo", "固定", "固定"}});
    Entity* label = entity("Label", {}, canvas_);
    Text* text = label->add<Text>();
    // Neither this text nor the selector has a TextLanguage, so the translation can only come from
    // the table.
    text->text = "Play";
    Entity* row = entity("Stick", {}, canvas_);
    auto* selector = row->add<OptionSelector>();
    selector->options = {"Fixed", "Floating"};
    manager();
    frames(1);
    manager()->ChangeLanguage(2);
    frames(1);
    EXPECT_EQ(text->text, "Spielen");
    EXPECT_EQ(selector->options, (std::vector<std::string>{"Fest", "Floating"})) << "no entry: kept";
    // Only the part up to the colon is a table key. It is replaced by its translation, and the
    // rest, "boom", is carried over as it is.
    text->text = "Invalid word:boom"; // a message filled in at run time
    frames(1);
    EXPECT_EQ(text->text, "Unzulässiges Wort:boom");
    text->text = "17/250";
    frames(1);
    manager()->ChangeLanguage(1);
    EXPECT_EQ(text->text, "17/250") << "a counter is not overwritten by an old translation";
    frames(1);
    // The option read "Fest" before this change, which is no key in the table, so the manager has
    // to look up the English original it started from.
    EXPECT_EQ(selector->options[0], "Неподвижный");
    // English has no file of its own; going back to it means restoring the original text.
    manager()->ChangeLanguage(0);
    frames(1);
    EXPECT_EQ(selector->options[0], "Fixed");

    // A new line's first message, replaced before the next frame (a fast reply): the newer one shows.
    manager()->ChangeLanguage(2);
    Text* line = entity("Line", {}, canvas_)->add<Text>();
    line->text = "Play";
    frames(1);
    ASSERT_EQ(line->text, "Spielen");
    line->text = "Invalid word:boom";
    frames(2);
    EXPECT_EQ(line->text, "Unzulässiges Wort:boom");
}

class LanguageControllerTest : public LanguageTest {
  protected:
    LanguageController* tool() {
        // Created once and set to three languages, so the tests use the translation fields 0 to 2:
        // English, Russian and German.
        if (!tool_) {
            tool_ = canvas_->add<LanguageController>();
            tool_->langsAvailable = 3;
        }
        return tool_;
    }
    Text* text(const std::string& name, const std::string& s, Entity* parent = nullptr) {
        Text* t = entity(name, {}, parent ? parent : canvas_)->add<Text>();
        t->text = s;
        return t;
    }

  private:
    LanguageController* tool_ = nullptr;
};

TEST_F(LanguageControllerTest, SwapAllWalksDepthFirstAndStartsAtTheFirstText) {
    Text* a = text("A", "Play");
    // Inner is a child of A and comes before B in the expected order; a walk level by level would
    // give Play, Quit, Continue.
    text("Inner", "Continue", &a->entity());
    text("B", "Quit");
    tool()->SwapAll();
    ASSERT_EQ(tool()->langs.size(), 3u);
    std::vector<std::string> order;
    for (auto& tl : tool()->langs)
        order.push_back(tl->LanguageText[0]);
    EXPECT_EQ(order, (std::vector<std::string>{"Play", "Continue", "Quit"}));
    EXPECT_EQ(tool()->langs[0]->LanguageText.size(), 8u) << "an array big enough is kept";
    EXPECT_EQ(tool()->curGo.get(), &a->entity());
    EXPECT_EQ(tool()->curtxt, 0);
    EXPECT_EQ(tool()->langTranslation[0], "Play");
}

TEST_F(LanguageControllerTest, SetTextStoresEachEntryAndSteps) {
    text("A", "Play");
    text("B", "Quit");
    tool()->SwapAll();
    // Field 0 already holds the English source that SwapAll loaded, so only the other two are
    // filled in.
    tool()->langTranslation[1] = "Играть";
    tool()->langTranslation[2] = "Spielen";
    tool()->SetText();
    // The key is the English text followed by the language index, so "Play" in language 2 is
    // stored under "Play2".
    EXPECT_EQ(prefs().getString("Play2"), "Spielen");
    EXPECT_EQ(prefs().getString("Play1"), "Играть");
    EXPECT_EQ(prefs().getString("Play0"), "Play");
    EXPECT_EQ(tool()->langs[0]->LanguageText[2], "Spielen");
    EXPECT_EQ(tool()->curtxt, 1);
    EXPECT_EQ(tool()->langTranslation[0], "Quit") << "the next text is loaded";
    EXPECT_EQ(tool()->langTranslation[1], "Quit") << "a short text reads the same in every language";
    // There are two texts, so the position goes from 0 to 1 and, with this second call, back to 0.
    tool()->SetText();
    EXPECT_EQ(tool()->curtxt, 0) << "after the last text comes the first";
}

TEST_F(LanguageControllerTest, RefreshTakesStoredEntriesAndCopiesAnUntranslatedSource) {
    text("A", "Continue");
    // Entries 0 and 1 are stored and 2 is not, so the refresh finds one translation and one gap.
    // The gap shows as an empty field and sends the English text to the clipboard.
    prefs().setString("Continue0", "Continue");
    prefs().setString("Continue1", "Продолжить");
    tool()->SwapAll();
    // The clipboard is shared state; clearing it means that the text found below was put there by
    // Refresh.
    Clipboard::setText("");
    tool()->Refresh();
    EXPECT_EQ(tool()->langTranslation[1], "Продолжить");
    EXPECT_EQ(tool()->langTranslation[2], "");
    EXPECT_EQ(Clipboard::text(), "Continue") << "ready to paste into a translator";
}

} // namespace
} // namespace destruct::test
