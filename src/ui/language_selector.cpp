// LanguageSelector: shows and sets the language in use.
#include "ui/language_selector.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/option_selector.h"
#include "ui/language_manager.h"

namespace destruct {

// Ties an option selector to the language manager in both directions: a pick calls ChangeLanguage,
// and each update copies the manager's language back onto the selector.
DESTRUCT_REGISTER_COMPONENT(LanguageSelector);

void LanguageSelector::awake() {
    if (OptionSelector* o = entity().get<OptionSelector>())
        o->onValueChanged.addListener(*this, [](int index) {
            if (LanguageManager* lm = LanguageManager::LM.get()) lm->ChangeLanguage(index);
        });
}

void LanguageSelector::update() {
    OptionSelector* o = entity().get<OptionSelector>();
    LanguageManager* lm = LanguageManager::LM.get();
    // Set without notifying, otherwise showing the language would call ChangeLanguage again.
    if (o && lm && o->index() != lm->langNum) o->setIndexWithoutNotify(lm->langNum);
}

} // namespace destruct
