// ScreenEffect: a post pass (ambient occlusion, vignette, blur) that is on while its entity is active.
#pragma once

#include "platform/scene/component.h"

#include <string>

namespace destruct {

enum class ScreenEffectKind { AmbientOcclusion, Vignette, Blur };

class ScreenEffect : public Component {
    DESTRUCT_COMPONENT(ScreenEffect)
  public:
    std::string effect = "vignette"; ///< "ambientOcclusion", "vignette" or "blur"
    float intensity = 1;             ///< 0 none .. 1 full strength

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    /// The kind named by `effect`; false when the name is unknown.
    bool kind(ScreenEffectKind& out) const;
};

} // namespace destruct
