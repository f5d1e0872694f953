// LanguageManager: picks the language (stored choice, else the system's) and shows it on every text.
#pragma once

#include "platform/input/system_language.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace destruct {

class Dropdown;
class OptionSelector;
class Text;
class TextLanguage;

class LanguageManager : public Component {
    DESTRUCT_COMPONENT(LanguageManager)
  public:
    /// The manager of the running scene, set at activation.
    static inline Ref<LanguageManager> LM;

    /// The language shown; 0 until the language is applied.
    int langNum = 0;
    /// Registered texts, in registration order.
    std::vector<Ref<TextLanguage>> textes;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    /// Applies the stored or system language 0.05 s of game time later.
    void start() override;
    /// Gives the screens' texts and option lists their translations as they appear or change.
    void lateUpdate() override;

    /// Shows language lng (held to 0..7) on every registered text and stores it.
    void ChangeLanguage(int lng);
    void AddText(TextLanguage* TL);
    /// The stored "LangNum", or the system language's index when none is stored.
    void LangApply();

    /// The language index a system language selects (English for every language without one).
    static int indexOfSystemLanguage(SystemLanguage language);

  private:
    Routine DelayedApply();
    void translateText(Text& t);
    template <class W> void translateOptions(W& widget);

    struct SeenText {
        Ref<Text> text;
        std::string shown; ///< what the widget held after the last look
    };
    struct SeenOptions {
        Ref<Component> widget;
        std::vector<std::string> english, shown;
        int lang = -1;
    };
    std::unordered_map<const Text*, SeenText> seenTexts_;
    std::unordered_map<const Component*, SeenOptions> seenOptions_;
};

} // namespace destruct
