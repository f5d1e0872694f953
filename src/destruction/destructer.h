// Destructer: a breakable block that welds to neighbours, wears down and breaks into fragments.
#pragma once

#include "destruction/debrie.h"
#include "destruction/join_window.h"
#include "platform/scene/component.h"

#include <vector>

namespace destruct {

class Destructer : public Component {
    DESTRUCT_COMPONENT(Destructer)
  public:
    int joinType = 0;     ///< join kind: 0 stone, 1 wood, 9 any, -1 never; else own kind
    float hp = 10;        ///< hit points; scaled at random in the start step
    float tensity = 1;    ///< strength of the ground joints; scaled at random at start
    bool earthed = false; ///< the block may weld itself to the ground
    std::vector<Debrie> debs = std::vector<Debrie>(3); ///< fragment sets, one entry per debris detail level
    bool dest = false;                                 ///< the block has broken; never cleared
    bool cancolid = true;                              ///< the welding window is open
    int contacts = 0; ///< contacts begun in the welding window; nothing reads it

    void visitFields(FieldVisitor& v) override;
    /// Draws the block's strength and hit points: physics steps run before start steps, and a weld
    /// formed in the first of them must already have the block's own strength.
    void awake() override;
    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void onJointBreak(float force) override;

    /// Breaks the block at once into a fragment set of the current detail level; the flag is unused.
    void Dead(bool force = false);
    void Damage(float dmg);
    void PhysGo();
    /// The welding window: open for 2 s of real time, then `cancolid` is cleared.
    Routine CollisionMode();

    /// Hold factor of a join kind: stone 1.5, wood 1.5 x 0.35, anything else 1.
    static float holdFactor(int joinType);
    /// Whether a block of kind `mine` welds itself to one of kind `other` (wood: same parent only).
    static bool joins(int mine, int other, bool sameParent);
    /// The `debs` slot a detail level uses with `count` entries.
    static int slotFor(int level, int count);

  private:
    /// Whether the events being told find the welding window open (judged by the time their step fell
    /// due in, see JoinWindow).
    bool inWindow() const;
    JoinWindow window_;
};

} // namespace destruct
