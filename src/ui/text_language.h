// TextLanguage: one text widget's translations, one string per language index.
#pragma once

#include "platform/scene/component.h"

#include <string>
#include <vector>

namespace destruct {

class Text;

class TextLanguage : public Component {
    DESTRUCT_COMPONENT(TextLanguage)
  public:
    /// The text is not translated (numbers, names, texts filled at run time); the component removes itself.
    bool multilang = false;
    /// The translation for each language index; an empty entry keeps the current text.
    std::vector<std::string> LanguageText = std::vector<std::string>(8);
    /// The text widget whose string is replaced. The engine has one kind of text widget, so the rich
    /// text widget of the design is the same widget and `myTMP` is set only when `myTxt` is not.
    Ref<Text> myTxt;
    Ref<Text> myTMP;

    void visitFields(FieldVisitor& v) override;
    /// Initialises, whitens a free text, and registers with the language manager.
    void start() override;
    /// Finds the widget, or removes this component when there is none or the text is not translated.
    void Initialize();
    /// Shows entry langNum (clamped); "< >" and "<>" become line breaks.
    void ChangeLanguage(int langNum);
    /// Prepares `langs` entries: entry 0 becomes the widget's text, later ones are kept as far as they go.
    void SetLang(int langs);

    /// The string entry langNum shows, with its line breaks; empty when the entry is empty.
    std::string shownText(int langNum) const;
    /// The widget in use, or null.
    Text* widget() const;
    /// Attached by the language manager to a screen built in code: the manager fills the entries from the
    /// translation files, and the text keeps the colour its screen chose for its background.
    void markManaged() { managed_ = true; }
    bool managed() const { return managed_; }

  private:
    bool managed_ = false;
};

} // namespace destruct
