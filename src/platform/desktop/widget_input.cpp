// The widget-owned share of input: taps on the drawn open lists, focus leaving a field, typing into it.
#include "platform/desktop/widget_input.h"

#include "platform/input/clipboard.h"
#include "platform/render/widget_gather.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"

#include <SDL.h>
#include <algorithm>

namespace destruct {

namespace {

// Splits input events between the widgets and the game. A pointer press first ends the edit of a
// focused field it misses, then goes to the open drop-down lists of the drawn frame; text and key
// events go to the focused field, if there is one. The returned Left tells the caller which share
// it may still use. The last mouse position is kept for the painter's row highlight.
InputField* focusedField(Scene& scene) {
    for (InputField* f : scene.findAll<InputField>())
        if (f->isFocused()) return f;
    return nullptr;
}

/// The drop-down an open list item was drawn for, while it is still open.
Dropdown* openDropdown(Scene& scene, const WidgetItem& item) {
    // The item is a copy from the drawn frame, so the entity is looked up again by id: it may have
    // gone, lost its drop-down or closed it since.
    if (item.kind != WidgetItemKind::Dropdown || !item.expanded) return nullptr;
    Entity* e = scene.findById(item.entity);
    Dropdown* d = e ? e->get<Dropdown>() : nullptr;
    return d && d->isExpanded() ? d : nullptr;
}

} // namespace

bool WidgetInput::pressAt(Vec2 p, Scene& scene, const std::vector<WidgetItem>& drawn, int height) {
    // A focused field loses focus to a tap elsewhere; the tap still reaches whatever is there.
    if (InputField* f = focusedField(scene)) {
        auto* rt = f->entity().get<RectTransform>();
        if (!rt || !windowRect(*rt, height).contains(p)) f->endEdit();
    }
    // A tap on an open drop-down's own box, outside its list, matches neither branch below and
    // stays untaken, so it is passed on.
    bool taken = false;
    for (const WidgetItem& open : drawn) {
        Dropdown* d = openDropdown(scene, open);
        if (!d) continue;
        if (open.list.contains(p)) {
            // Rows share the list height equally: 4 options in 120 pixels give rows of 30, and a
            // tap 70 pixels down picks int(2.33), option 2. An empty list counts as one row to
            // avoid dividing by zero.
            float rowH = open.list.height() / float(std::max<size_t>(open.options.size(), 1));
            d->select(int((p.y - open.list.min.y) / rowH));
            taken = true;
        } else if (!open.rect.contains(p)) {
            d->Hide(); // a tap beside an open list closes it and does nothing else
            taken = true;
        }
    }
    return taken;
}

WidgetInput::Left WidgetInput::typeInto(InputField& field, const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) {
        field.appendText(e.text.text);
    } else if (e.type == SDL_KEYDOWN) {
        SDL_Keycode k = e.key.keysym.sym;
        bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        if (k == SDLK_BACKSPACE)
            field.backspace();
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE)
            field.endEdit();
        else if (ctrl && k == SDLK_v)
            field.appendText(Clipboard::text());
        else if (ctrl && k == SDLK_c && !field.password)
            Clipboard::setText(field.text());
    } else {
        return {};
    }
    // The field takes the whole key event even when no branch above used it, so typing does not
    // also trigger game keys.
    return {true, false};
}

WidgetInput::Left WidgetInput::handle(const SDL_Event& e, Scene& scene, const std::vector<WidgetItem>& drawn,
                                      float pixelsPerPoint, int width, int height) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        mouse_ = {float(e.motion.x) * pixelsPerPoint, float(e.motion.y) * pixelsPerPoint};
        return {};
    case SDL_MOUSEBUTTONDOWN:
        // SDL can report a touch as a mouse press as well; that copy is dropped because
        // SDL_FINGERDOWN handles the touch, and one tap must not count twice.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return {};
        mouse_ = {float(e.button.x) * pixelsPerPoint, float(e.button.y) * pixelsPerPoint};
        return {!pressAt(mouse_, scene, drawn, height), true};
    case SDL_FINGERDOWN:
        // SDL gives finger positions as fractions of the window, so they scale by its size: 0.5
        // across a width of 1280 is 640.
        return {!pressAt({e.tfinger.x * float(width), e.tfinger.y * float(height)}, scene, drawn, height),
                true};
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN:
        if (InputField* f = focusedField(scene)) return typeInto(*f, e);
        return {};
    default:
        return {};
    }
}

} // namespace destruct
