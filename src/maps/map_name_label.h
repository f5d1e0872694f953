// MapNameLabel: shows the name of the map in the scene (the viewer's preview) on a text widget.
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/text.h"

namespace destruct {

/// On a viewer widget: every frame it is shown, the text reads the name of the map flow's `cmap`.
class MapNameLabel : public Component {
    DESTRUCT_COMPONENT(MapNameLabel)
  public:
    Ref<Text> label;

    void visitFields(FieldVisitor& v) override;
    void update() override;
};

} // namespace destruct
