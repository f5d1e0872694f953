// Text: a label widget with its string, colour, weight, size and alignment.
#pragma once

#include "platform/ui/graphic.h"

#include <string>

namespace destruct {

enum class FontStyle { Normal = 0, Bold = 1 };

/// Where the text sits in its rectangle.
enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
    DESTRUCT_COMPONENT(Text)
  public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }

    std::string text;
    /// In templates: 0 normal, 1 bold.
    FontStyle fontStyle = FontStyle::Normal;
    /// Canvas units.
    int fontSize = 14;
    /// In templates: 0 upper left .. 8 lower right, row by row.
    TextAlignment alignment = TextAlignment::UpperLeft;

    void visitFields(FieldVisitor& v) override;
};

} // namespace destruct
