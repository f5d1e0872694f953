// Small widget helpers the touch controls share: 2D fields, showing entities, placing a rectangle under a
// touch.
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/entity.h"
#include "platform/scene/field.h"
#include "platform/ui/rect_transform.h"

#include <type_traits>

namespace destruct {

/// Declares a 2D field; templates write it as [x, y, 0] like the widget rectangles do.
inline void vec2Field(FieldVisitor& v, const char* name, Vec2& value) {
    Vec3 wide{value.x, value.y, 0};
    v.field(name, wide);
    value = {wide.x, wide.y};
}

/// Shows or hides the entity of an optional reference; a missing one is skipped.
template <class T> void setShown(const Ref<T>& ref, bool shown) {
    if (T* t = ref.get()) {
        if constexpr (std::is_same_v<T, Entity>)
            t->setActive(shown);
        else
            t->entity().setActive(shown);
    }
}

/// Moves the rectangle so that its pivot lies on a screen point (pixels); nothing without a canvas above.
void placePivotAt(RectTransform& rect, Vec2 screen);

/// The rectangle's pivot in screen pixels.
Vec2 pivotOnScreen(const RectTransform& rect);

} // namespace destruct
