// Explosion: the growing spherical trigger volume that breaks blocks and pushes every other body out.
#pragma once

#include "platform/scene/component.h"

#include <vector>

namespace destruct {

class SphereCollider;

/// Grows from radius 0.1 to `distance` within 1/2.4 of `maxRadTime`, then stays until `duration` is
/// over. Blocks it touches break; listed bodies get a rising radial push on each processed frame.
class Explosion : public Component {
    DESTRUCT_COMPONENT(Explosion)
  public:
    /// The layer volumes sit on; bodies on it are never listed or pushed.
    static constexpr int kLayer = 4;

    int listID = 0;
    float Hit = 0;           ///< push strength scale
    float distance = 0;      ///< full radius, metres
    float duration = 0;      ///< lifetime, game seconds
    float maxRadTime = 0.1f; ///< growth time unit, game seconds
    bool forceDisableTD = false;
    float radius = 0;    ///< current radius
    float startTime = 0; ///< game time at creation
    int objcts = 0;
    std::vector<Ref<Entity>> _objects; ///< body entities inside, once per entering collider
    Ref<SphereCollider> collider;      ///< the trigger sphere
    float force = 0;                   ///< current push strength
    float additDeltaTime = 0.01f;      ///< frame time merged since the last processed frame
    bool over = false;                 ///< its duration has run out; removed once its last push is made

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Pushes every listed body once, dropping entries whose entity is gone; while a physics step is in
    /// flight, once it has landed.
    void PushObjects();
    void pushNow(Vec3 centre, float force, float radius);
};

} // namespace destruct
