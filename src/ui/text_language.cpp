// TextLanguage: choosing, clamping and showing one text's translation.
#include "ui/text_language.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text.h"
#include "ui/language_manager.h"
#include "ui/palette.h"

#include <algorithm>

namespace destruct {

// Keeps one row of wording per language for a text entity and writes the chosen row into its
// widget. `Initialize` finds the widget, `SetLang` sizes the rows and takes row 0 from the text on
// screen, and `ChangeLanguage` shows a row. A component not attached by the manager registers
// itself in `start`; `multilang` turns all of this off.
DESTRUCT_REGISTER_COMPONENT(TextLanguage);

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // Resumes after the inserted text, so a replacement is never scanned again. `from` must not be
    // empty, since it would match at every position.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool carriesButtonOrDropdown(Entity* e) {
    return e && (e->get<Button>() || e->get<Dropdown>());
}

} // namespace

void TextLanguage::visitFields(FieldVisitor& v) {
    v.field("multilang", multilang);
    v.field("LanguageText", LanguageText);
    v.field("myTxt", myTxt);
    v.field("myTMP", myTMP);
}

void TextLanguage::start() {
    Initialize();
    // `Initialize` may have just asked the scene to destroy this component.
    if (destroying()) return;
    Entity* parent = entity().transform().parent();
    Entity* grandparent = parent ? parent->transform().parent() : nullptr;
    if (!managed_ && !carriesButtonOrDropdown(parent) && !carriesButtonOrDropdown(grandparent))
        if (Text* t = widget()) t->color = ui::kWhite;
    // One the manager attached is registered and shown already, and the screen may have written a newer
    // message since (a reply in the same frame): showing the attached row again would put the old one back.
    if (multilang || managed_) return;
    if (LanguageManager* lm = LanguageManager::LM.get()) {
        lm->AddText(this);
        ChangeLanguage(lm->langNum);
    }
}

void TextLanguage::Initialize() {
    Text* plain = entity().get<Text>();
    if (!plain || multilang) {
        if (Scene* s = scene()) s->destroy(this);
        return;
    }
    myTxt.reset(plain);
}

Text* TextLanguage::widget() const {
    if (Text* t = myTxt.get()) return t;
    return myTMP.get();
}

std::string TextLanguage::shownText(int langNum) const {
    if (LanguageText.empty()) return {};
    // An index out of range falls back to the nearest row: with three rows, 7 gives row 2 and -1
    // gives row 0.
    std::string s = LanguageText[size_t(std::clamp(langNum, 0, int(LanguageText.size()) - 1))];
    replaceAll(s, "< >", "\n");
    replaceAll(s, "<>", "\n");
    return s;
}

void TextLanguage::ChangeLanguage(int langNum) {
    if (multilang) return;
    std::string s = shownText(langNum);
    // An empty row means no translation, so the current wording stays instead of going blank.
    if (s.empty()) return;
    if (Text* t = widget()) t->text = s;
}

void TextLanguage::SetLang(int langs) {
    if (multilang) return;
    if (!widget()) Initialize();
    Text* t = widget();
    if (!t) return;
    // `langs` is a count, and rows are only ever added. Growing from 2 to 5 keeps row 1 and leaves
    // rows 2 to 4 empty.
    if (int(LanguageText.size()) < langs) {
        std::vector<std::string> grown(size_t(std::max(langs, 0)));
        for (size_t i = 1; i < grown.size() && i < LanguageText.size(); ++i)
            grown[i] = LanguageText[i];
        LanguageText = std::move(grown);
    }
    // Row 0 is overwritten with whatever is shown now, so call this while the widget still holds
    // its language 0 wording.
    if (!LanguageText.empty()) LanguageText[0] = t->text;
    if (langs > 5 && myTxt.get()) t->fontStyle = FontStyle::Normal;
}

} // namespace destruct
