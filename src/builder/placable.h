// Placable: the overlap test of the editor's preview, and its tint over several parts.
#pragma once

#include "platform/render/material.h"
#include "platform/scene/component.h"

#include <memory>
#include <vector>

namespace destruct {

class MeshRenderer;

/// On the preview (and on designer-made item previews). The preview's colliders are triggers; any other
/// collider overlapping them, except the build floor ("Finish") and snap anchors ("Build"), makes the
/// preview unplaceable until no overlap has been reported for 0.1 s.
class Placable : public Component {
    DESTRUCT_COMPONENT(Placable)
  public:
    std::vector<Ref<Placable>> childs; ///< the parts of a multi-part preview, may be empty
    bool canbuild = true;
    float lastcheck = 0;   ///< game time of the last overlap report
    Ref<MeshRenderer> SMR; ///< when set, it alone shows the tint

    /// Below the placement height no preview is placeable.
    static constexpr float kPlacementHeight = 10;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    bool CanBuild() const;
    /// Tints with mat0 when placeable, else mat1.
    void RefreshChilds(const std::shared_ptr<Material>& mat0, const std::shared_ptr<Material>& mat1);
    void SetMaterial(const std::shared_ptr<Material>& mat);

  private:
    Routine checkRoutine();
    static bool counts(const Collider& other);
};

} // namespace destruct
