// LanguageController: walking a widget tree, stepping through its texts, keeping entered translations.
#include "ui/language_controller.h"

#include "platform/input/clipboard.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "ui/text_language.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(LanguageController);

namespace {

// Counts the bytes that don't continue a UTF-8 character, which have the form 10xxxxxx. An
// accented letter stored as C3 A9 counts once, so the length test in Refresh treats scripts alike.
size_t characterCount(const std::string& utf8) {
    size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

void LanguageController::visitFields(FieldVisitor& v) {
    v.field("multilangtxt", multilangtxt);
    v.field("langs", langs);
    v.field("curGo", curGo);
    v.field("curtxt", curtxt);
    v.field("langsAvailable", langsAvailable);
    v.field("langTranslation", langTranslation);
}

// Goes depth first, an entity before its children, and gives every text a TextLanguage if it lacks
// one. This order is the one in which SetText later steps through the texts.
void LanguageController::collect(Entity& e) {
    if (e.get<Text>()) {
        TextLanguage* tl = e.get<TextLanguage>();
        if (!tl) tl = e.add<TextLanguage>();
        tl->SetLang(langsAvailable);
        langs.emplace_back(tl);
    }
    for (size_t i = 0; i < e.transform().childCount(); ++i)
        collect(*e.transform().child(i));
}

// Starts at the children, so a text on the controller's own entity is left out. Call it before
// Refresh or SetText, and again when the widgets change, as it is what fills langs.
void LanguageController::SwapAll() {
    langs.clear();
    for (size_t i = 0; i < entity().transform().childCount(); ++i)
        collect(*entity().transform().child(i));
    curtxt = 0;
    if (int(langTranslation.size()) < langsAvailable) langTranslation.assign(size_t(langsAvailable), "");
    TextLanguage* first = current();
    if (!first) return;
    for (int i = 0; i < langsAvailable && i < int(first->LanguageText.size()); ++i)
        langTranslation[size_t(i)] = first->LanguageText[size_t(i)];
    curGo.reset(&first->entity());
}

// Gives null for an index outside the list and for a reference that no longer leads to a text, so
// callers test the result before use.
TextLanguage* LanguageController::current() const {
    if (curtxt < 0 || curtxt >= int(langs.size())) return nullptr;
    return langs[size_t(curtxt)].get();
}

void LanguageController::Refresh() {
    TextLanguage* t = current();
    if (!t || t->LanguageText.empty()) return;
    if (int(langTranslation.size()) < langsAvailable) langTranslation.resize(size_t(langsAvailable));
    multilangtxt = t->multilang;
    const std::string first = t->LanguageText[0];
    if (multilangtxt) {
        langTranslation[0] = first;
    } else {
        PrefStore& store = PrefStore::current();
        for (int i = 0; i < langsAvailable; ++i) {
            std::string& field = langTranslation[size_t(i)];
            // Fills each field from the first source that has something: the text's own entry,
            // then the store, then the English itself if it is short.
            field = i < int(t->LanguageText.size()) ? t->LanguageText[size_t(i)] : std::string();
            if (!field.empty()) continue;
            // The key of language 0 tells whether this English text was stored before; the other
            // languages hang on the same English text with their own index.
            if (store.has(prefkey::translation(first, 0))) {
                langTranslation[0] = first;
                field = store.getString(prefkey::translation(first, i));
                // An untranslated text goes to the clipboard, ready to paste into a translator.
                if (field.empty()) Clipboard::setText(langTranslation[0]);
            } else if (characterCount(first) <= 4) {
                // Up to four characters count as short: "1000" is copied to every empty field,
                // while "10000" leaves them empty.
                field = first; // short texts such as numbers read the same in every language
            }
        }
    }
    curGo.reset(&t->entity());
}

// Saves the fields into the current text, then moves on to the next and loads it. The step happens
// even when there was nothing to save.
void LanguageController::SetText() {
    TextLanguage* t = current();
    if (t && !t->LanguageText.empty()) {
        t->multilang = multilangtxt;
        if (multilangtxt) {
            t->LanguageText[0] = langTranslation[0];
        } else {
            if (int(t->LanguageText.size()) < langsAvailable) t->LanguageText.resize(size_t(langsAvailable));
            for (int i = 0; i < langsAvailable && i < int(langTranslation.size()); ++i) {
                // Entry 0 is written on the first pass, before any key is built from it. If the
                // English is edited from "Play" to "Start", all translations are therefore stored
                // under "Start".
                t->LanguageText[size_t(i)] = langTranslation[size_t(i)];
                // An empty field isn't stored, so it can't overwrite a translation entered
                // earlier.
                if (!langTranslation[size_t(i)].empty())
                    PrefStore::current().setString(prefkey::translation(t->LanguageText[0], i),
                                                   langTranslation[size_t(i)]);
            }
        }
    }
    // Wraps round: with three texts, index 2 is followed by 0. The empty case is separate because
    // a remainder by zero is undefined.
    curtxt = langs.empty() ? 0 : (curtxt + 1) % int(langs.size());
    Refresh();
}

} // namespace destruct
