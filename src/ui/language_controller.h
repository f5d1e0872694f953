// LanguageController: the designer's tool for entering translations text by text under a widget tree.
#pragma once

#include "platform/scene/component.h"

#include <string>
#include <vector>

namespace destruct {

class TextLanguage;

/// On the root of a widget tree. The engine's text widgets all use the game's one font family, so
/// there is no font to hand out to the texts found.
class LanguageController : public Component {
    DESTRUCT_COMPONENT(LanguageController)
  public:
    bool multilangtxt = false;            ///< the `multilang` flag of the text being edited
    std::vector<Ref<TextLanguage>> langs; ///< the texts found, depth first
    Ref<Entity> curGo;                    ///< the entity of the text being edited
    int curtxt = 0;                       ///< its position in `langs`
    int langsAvailable = 7;               ///< number of languages edited
    std::vector<std::string> langTranslation = std::vector<std::string>(9); ///< the edit fields

    void visitFields(FieldVisitor& v) override;
    /// Gives every text below a TextLanguage sized for `langsAvailable` and edits the first.
    void SwapAll();
    /// Loads the current text's entries (or the stored ones) into the edit fields.
    void Refresh();
    /// Saves the edit fields into the current text and the preference store, then edits the next text.
    void SetText();

  private:
    TextLanguage* current() const;
    void collect(Entity& e);
};

} // namespace destruct
