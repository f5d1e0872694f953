// InputField text, character limit, focus and its two events.
#include "platform/ui/input_field.h"

#include "platform/core/assert.h"
#include "platform/scene/component_registry.h"

namespace destruct {

// Edits a UTF-8 string by whole code points. Typing, deleting and typeText all go through setText,
// which applies the limit before comparing, so text typed into a full field raises no event. Focus
// comes from press or typeText, is required by appendText, backspace and endEdit, and is lost on
// endEdit or disabling.
DESTRUCT_REGISTER_COMPONENT(InputField);

namespace {
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

void InputField::visitFields(FieldVisitor& v) {
    Selectable::visitFields(v);
    v.field("text", text_);
    v.field("characterLimit", characterLimit);
    v.field("password", password);
}

void InputField::onDisable() {
    // No event here: hiding also happens while the scene is torn down, when listeners may be gone.
    focused_ = false;
}

std::string InputField::limited(const std::string& text) const {
    if (characterLimit <= 0) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (continuation(text[i])) continue;
        // Cuts at the first byte of the character over the limit: with limit 2, "aéb" is 4 bytes
        // and is cut at byte 3, leaving "aé".
        if (count++ == characterLimit) return text.substr(0, i);
    }
    return text;
}

void InputField::setText(const std::string& text) {
    std::string next = limited(text);
    if (next == text_) return;
    text_ = std::move(next);
    onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(const std::string& text) {
    text_ = limited(text);
}

void InputField::appendText(const std::string& typed) {
    if (focused_ && usable()) setText(text_ + typed);
}

void InputField::backspace() {
    if (!focused_ || !usable() || text_.empty()) return;
    size_t end = text_.size() - 1;
    // Steps back over continuation bytes so a multi-byte character goes whole: for "aé", end moves
    // from 2 to 1 and "a" is left.
    while (end > 0 && continuation(text_[end]))
        --end;
    setText(text_.substr(0, end));
}

void InputField::endEdit() {
    if (!DESTRUCT_ASSERT(focused_, "ending an edit that never began")) return;
    focused_ = false;
    onEndEdit.invoke(text_);
}

bool InputField::typeText(const std::string& text) {
    if (!usable()) return false;
    focused_ = true;
    setText(text);
    endEdit();
    return true;
}

} // namespace destruct
