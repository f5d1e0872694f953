// Velcro: makes a freshly placed charge stick to the first body it touches within 0.05 s.
#pragma once

#include "platform/scene/component.h"

#include <functional>

namespace destruct {

class Rigidbody;

class Velcro : public Component {
    DESTRUCT_COMPONENT(Velcro)
  public:
    /// Gives the charge on `e` the impact budget of a sticky charge; false when `e` carries no charge.
    /// The charges set it: they sit above destruction, which so needs to know nothing of them.
    static inline std::function<bool(Entity& e, float impactBudget)> setChargeBudget;

    Ref<Rigidbody> rb; ///< the charge's body

    void visitFields(FieldVisitor& v) override;
    /// Leaves at once unless the entity is a charge with a box collider; then sets its impact budget to 24.
    void awake() override;
    /// Gives up (leaves) after 0.05 s of game time.
    void start() override;
    void onCollisionEnter(const Collision& c) override;

  private:
    Routine giveUp();
};

} // namespace destruct
