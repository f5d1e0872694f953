// LanguageSelector: the settings page's language choice, bound to the language manager.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// On an option selector whose options are the eight languages in index order.
class LanguageSelector : public Component {
    DESTRUCT_COMPONENT(LanguageSelector)
  public:
    /// Binds the selector's change to `LanguageManager.ChangeLanguage`.
    void awake() override;
    /// Shows the language in use without raising the change (it may change from the console).
    void update() override;
    /// The page was shown: the selector shows the language at once.
    void onEnable() override { update(); }
};

} // namespace destruct
