// LanguageManager: the stored or system language, applied 0.05 s after the start, and the screens' texts.
#include "ui/language_manager.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "ui/text_language.h"
#include "ui/translations.h"

#include <algorithm>

namespace destruct {

// Picks a language index, stores it and keeps the texts and option lists under root canvases in
// that language. Shortly after the start the stored or system choice goes through ChangeLanguage,
// which passes it to the registered texts. Each late update also walks the canvases: a text with a
// known translation gets a managed TextLanguage and joins the registered texts, while option lists
// are rewritten directly. Both paths remember what a widget last showed, so unchanged widgets cost
// one comparison and the manager's own writes are not mistaken for new content.
DESTRUCT_REGISTER_COMPONENT(LanguageManager);

namespace {

// Keeps the length and order of the list, so an option index means the same choice in each
// language. An entry with no row, or with a blank in this language, stays English.
std::vector<std::string> translated(const std::vector<std::string>& english, int lang) {
    std::vector<std::string> out;
    for (const std::string& e : english) {
        std::vector<std::string> row = Translations::global().entriesFor(e);
        out.push_back(!row.empty() && !row[size_t(lang)].empty() ? row[size_t(lang)] : e);
    }
    return out;
}

} // namespace

void LanguageManager::visitFields(FieldVisitor& v) {
    v.field("langNum", langNum);
    v.field("textes", textes);
}

void LanguageManager::awake() {
    LM.reset(this);
}

void LanguageManager::start() {
    startRoutine(DelayedApply());
}

Routine LanguageManager::DelayedApply() {
    co_await waitSeconds(0.05f);
    LangApply();
}

int LanguageManager::indexOfSystemLanguage(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Russian:
        return 1;
    case SystemLanguage::German:
        return 2;
    case SystemLanguage::French:
        return 3;
    case SystemLanguage::Spanish:
        return 4;
    case SystemLanguage::Portuguese:
        return 5;
    case SystemLanguage::Japanese:
        return 6;
    // The Chinese translation is written in simplified characters: plain "zh" and the simplified
    // locales (zh_CN, zh_SG, zh_Hans) get it; the traditional ones (zh_TW, zh_HK, zh_MO) get English.
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
        return 7;
    default: // English, the traditional Chinese values and every other language
        return 0;
    }
}

void LanguageManager::LangApply() {
    int lng = PrefStore::current().getInt(prefkey::kLangNum, -1);
    // The -1 default marks a missing choice. ChangeLanguage stores the system's index as well, so
    // later starts read that instead of asking the system again.
    if (lng < 0) lng = indexOfSystemLanguage(systemLanguage());
    ChangeLanguage(lng);
}

void LanguageManager::ChangeLanguage(int lng) {
    // A selector or script outside the eight languages would store an index no text can show.
    langNum = std::clamp(lng, 0, kLanguageCount - 1);
    PrefStore::current().setInt(prefkey::kLangNum, langNum);
    for (auto& ref : textes)
        if (TextLanguage* t = ref.get(); t && !t->entity().destroying()) t->ChangeLanguage(langNum);
    // Dropped only after the loop, since erasing during it would invalidate the iteration.
    std::erase_if(textes, [](const Ref<TextLanguage>& r) { return !r.get(); });
}

void LanguageManager::AddText(TextLanguage* TL) {
    if (!TL) return;
    if (std::none_of(textes.begin(), textes.end(), [&](const Ref<TextLanguage>& r) { return r.get() == TL; }))
        textes.emplace_back(TL);
}

void LanguageManager::lateUpdate() {
    Scene* s = scene();
    if (!s) return;
    for (Entity* root : s->roots()) {
        if (!root->get<Canvas>() || root->destroying()) continue;
        for (Text* t : root->getAllInChildren<Text>(true))
            translateText(*t);
        for (OptionSelector* o : root->getAllInChildren<OptionSelector>(true))
            translateOptions(*o);
        for (Dropdown* d : root->getAllInChildren<Dropdown>(true))
            translateOptions(*d);
    }
    std::erase_if(seenTexts_, [](auto& kv) { return !kv.second.text.get(); });
    std::erase_if(seenOptions_, [](auto& kv) { return !kv.second.widget.get(); });
}

void LanguageManager::translateText(Text& t) {
    SeenText& seen = seenTexts_[&t];
    // The address alone is not enough as a key: a new widget may reuse a destroyed one's, so the
    // reference must match too.
    if (seen.text.get() == &t && seen.shown == t.text) return;
    seen.text.reset(&t);
    TextLanguage* tl = t.entity().get<TextLanguage>();
    // A designer's own translations, and what this manager put there itself, stay as they are.
    bool settled = tl && (!tl->managed() || tl->shownText(langNum) == t.text);
    if (!settled) {
        std::vector<std::string> row = Translations::global().entriesFor(t.text);
        if (!row.empty() && !tl) {
            tl = t.entity().add<TextLanguage>();
            tl->markManaged();
            tl->myTxt.reset(&t);
        }
        if (!row.empty()) {
            tl->LanguageText = std::move(row);
            AddText(tl);
            tl->ChangeLanguage(langNum);
        } else if (tl) {
            // A text the screen now fills itself (a count, a name): a language change leaves it alone.
            tl->LanguageText.assign(size_t(kLanguageCount), std::string());
        }
    }
    // Read after any translation, so the next pass compares against the translated text.
    seen.shown = t.text;
}

template <class W> void LanguageManager::translateOptions(W& widget) {
    std::vector<std::string> now;
    if constexpr (std::is_same_v<W, Dropdown>)
        now = widget.options();
    else
        now = widget.options;
    SeenOptions& seen = seenOptions_[&widget];
    // The language is compared too, because ChangeLanguage does not reach option lists; they catch
    // up here.
    if (seen.widget.get() == &widget && seen.shown == now && seen.lang == langNum) return;
    if (seen.widget.get() != &widget || seen.shown != now) {
        seen.widget.reset(&widget);
        // Reached only for a new widget or a list changed from outside. After a mere language
        // change the kept English list remains the source: going from 1 to 2 looks up the English
        // entries again, not those shown in language 1.
        seen.english = now;
    }
    seen.shown = translated(seen.english, langNum);
    seen.lang = langNum;
    if (seen.shown == now) return;
    if constexpr (std::is_same_v<W, Dropdown>)
        widget.setOptions(seen.shown);
    else
        widget.options = seen.shown;
}

} // namespace destruct
