// Light: the sun (directional, along the entity's forward) or a point light (explosions, rockets).
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace destruct {

class Light : public Component {
    DESTRUCT_COMPONENT(Light)
  public:
    static constexpr int kDirectional = 0;
    static constexpr int kPoint = 1;

    int type = kDirectional; ///< 0 directional, 1 point; field "lightType" in templates and the console
    Color color;
    float intensity = 1;
    float range = 10;    ///< metres, point lights only
    bool shadows = true; ///< directional lights only: casts the shadow maps

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
};

} // namespace destruct
