// Building the game's scenes to read their texts against the translation files.
#include "game/interface_texts.h"

#include "platform/scene/director.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"
#include "ui/language_check.h"
#include "ui/translations.h"

#include <functional>

namespace destruct {

namespace {

/// Runs `visit` on each translated scene, built as a fresh game would build it.
void forEachScene(const std::function<void(Scene&)>& visit) {
    // Both stores are owned by this function and must outlive every scene built below, since the
    // scenes reach them through the current-store pointers.
    auto prefs = PrefStore::inMemory();
    auto credentials = CredentialStore::inMemory();
    PrefStore* oldPrefs = &PrefStore::current();
    PrefStore::setCurrent(prefs.get());
    CredentialStore::setCurrent(credentials.get());
    SceneDirector& director = SceneDirector::instance();
    // A scene that fails to load is passed over without a visit.
    for (const std::string& name : translatedScenes())
        if (director.load(name)) visit(*director.scene());
    // Replaces the last visited scene while the temporary stores are still current, so its
    // teardown cannot touch the player's real preferences or a store that is gone.
    director.load("empty");
    CredentialStore::setCurrent(nullptr);
    PrefStore::setCurrent(oldPrefs);
}

} // namespace

const std::vector<std::string>& translatedScenes() {
    // Each name must be one the director knows, as "game" is through its registration with the
    // scene builder.
    static const std::vector<std::string> names = {"title", "game"};
    return names;
}

std::map<std::string, std::map<std::string, std::string>> missingInterfaceTranslations() {
    std::map<std::string, std::map<std::string, std::string>> out;
    const Translations& t = Translations::global();
    forEachScene([&](Scene& scene) {
        for (auto& text : sceneTexts(scene, t)) {
            // A null row means the text is not in the table at all, so it is reported for every
            // language checked.
            const std::vector<std::string>* row = t.find(text.english);
            // Starts at 1 because the text itself is the English key. A row with only column 3
            // empty adds one entry, under code 3; a text used in both scenes still appears once.
            for (int i = 1; i < kLanguageCount; ++i)
                if (!row || (*row)[size_t(i)].empty()) out[kLanguageCodes[size_t(i)]][text.english] = "";
        }
    });
    return out;
}

std::vector<std::string> checkInterfaceTranslations() {
    std::vector<std::string> errors;
    forEachScene([&](Scene& scene) {
        for (auto& m : missingSceneTranslations(scene, Translations::global()))
            errors.push_back("assets/lang: " + m);
    });
    return errors;
}

} // namespace destruct
