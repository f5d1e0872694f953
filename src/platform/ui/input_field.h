// InputField: a one-line text the player types, raising onValueChanged per change and onEndEdit at the end.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

#include <string>

namespace destruct {

class InputField : public Selectable {
    DESTRUCT_COMPONENT(InputField)
  public:
    UiEvent<const std::string&> onValueChanged;
    /// The edit ended (the player confirmed or left the field); carries the final text.
    UiEvent<const std::string&> onEndEdit;

    /// Most characters (UTF-8 code points) the field holds; 0 is no limit.
    int characterLimit = 0;
    /// The renderer masks the text (the text itself is kept as typed).
    bool password = false;

    void visitFields(FieldVisitor& v) override;
    /// A hidden field loses focus (without onEndEdit).
    void onDisable() override;

    const std::string& text() const { return text_; }
    /// Cut to the character limit; raises onValueChanged only on a change.
    void setText(const std::string& text);
    void setTextWithoutNotify(const std::string& text);

    bool isFocused() const { return focused_; }
    /// The player's tap focuses the field for typing.
    void press() override {
        if (usable()) focused_ = true;
    }
    /// Typed characters are appended to the focused field (the renderer's text input).
    void appendText(const std::string& typed);
    /// Removes the last character of the focused field.
    void backspace();
    /// Ends the focused field's edit: unfocuses and raises onEndEdit with the text. Only a focused field
    /// has an edit to end.
    void endEdit();
    /// What a player does in one go: focus, replace the whole text, confirm. False when not usable.
    bool typeText(const std::string& text);

  private:
    std::string limited(const std::string& text) const;

    std::string text_;
    bool focused_ = false;
};

} // namespace destruct
