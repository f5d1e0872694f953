// A button of the editor's screens that calls the editor while it lives.
#pragma once

#include "builder/builder.h"
#include "platform/ui/button.h"
#include "ui/widget_builder.h"

namespace destruct {

/// A button under `parent` whose click runs `fn` on the editor, unless the editor is gone by then.
template <class Fn>
Button* editorAction(Scene& scene, const char* name, Entity* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                     const char* text, Builder& b, Fn fn, Color color = ui::kButton) {
    Button* btn = ui::button(scene, name, parent, anchor, pos, size, text, color, 26);
    Ref<Builder> ref(&b);
    btn->onClick.addListener(b, [ref, fn] {
        if (ref) fn(*ref);
    });
    return btn;
}

} // namespace destruct
