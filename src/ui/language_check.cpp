// Collecting a scene's interface texts for the translation check and the translators' list.
#include "ui/language_check.h"

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "ui/language_selector.h"
#include "ui/text_language.h"
#include "ui/translations.h"

#include <set>

namespace destruct {

namespace {

// Walks up and puts each parent in front, so a "Label" in "Row" under the root "Menu" gives
// "Menu/Row/Label".
std::string pathOf(const Entity& e) {
    std::string path = e.name();
    for (const Entity* p = e.transform().parent(); p; p = p->transform().parent())
        path = p->name() + "/" + path;
    return path;
}

/// The English a text's screen wrote: a translated text keeps it as its entry 0.
std::string englishOf(const Text& t) {
    // Entry 0 is used because the shown text may already be a translation. Without a managed
    // component or a filled entry, the shown text is taken as the English.
    if (auto* tl = t.entity().get<TextLanguage>();
        tl && tl->managed() && !tl->LanguageText.empty() && !tl->LanguageText[0].empty())
        return tl->LanguageText[0];
    return t.text;
}

} // namespace

std::vector<SceneText> sceneTexts(Scene& scene, const Translations& t) {
    std::vector<SceneText> out;
    std::set<std::string> seen;
    // A text used by several widgets is listed once, with the path of the first one found.
    auto add = [&](const std::string& english, const Entity& e) {
        if (t.needs(english) && seen.insert(english).second) out.push_back({english, pathOf(e)});
    };
    for (Entity* root : scene.roots()) {
        // Only a root that has a Canvas itself is searched; a canvas deeper under another root
        // isn't reached.
        if (!root->get<Canvas>()) continue;
        for (Text* text : root->getAllInChildren<Text>(true)) {
            // A multilang text holds one wording for all languages, so it has nothing to
            // translate.
            auto* tl = text->entity().get<TextLanguage>();
            if (!(tl && tl->multilang)) add(englishOf(*text), text->entity());
        }
        // The language selector is skipped because its options are the languages' own names.
        for (OptionSelector* o : root->getAllInChildren<OptionSelector>(true))
            if (!o->entity().get<LanguageSelector>())
                for (auto& option : o->options)
                    add(option, o->entity());
        for (Dropdown* d : root->getAllInChildren<Dropdown>(true))
            for (auto& option : d->options())
                add(option, d->entity());
    }
    return out;
}

// Gives one entry per missing language, so a text lacking two languages adds two messages, both
// naming the widget where sceneTexts first met it.
std::vector<std::string> missingSceneTranslations(Scene& scene, const Translations& t) {
    std::vector<std::string> out;
    for (auto& text : sceneTexts(scene, t))
        for (auto& m : missingTranslations(t, text.english, text.where))
            out.push_back(m);
    return out;
}

} // namespace destruct
