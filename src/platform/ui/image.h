// Image: a sprite or flat rectangle drawn in the widget's rectangle.
#pragma once

#include "platform/ui/graphic.h"

#include <string>

namespace destruct {

class Image : public Graphic {
    DESTRUCT_COMPONENT(Image)
  public:
    /// Sprite asset name; empty draws a flat rectangle in `color`.
    std::string sprite;

    void visitFields(FieldVisitor& v) override;
};

} // namespace destruct
