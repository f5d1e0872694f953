// DebrieSet: a debris fragment that registers with the debris budget, welds briefly and shrinks out.
#pragma once

#include "destruction/join_window.h"
#include "platform/scene/component.h"

#include <cstdint>

namespace destruct {

class DebrieSet : public Component {
    DESTRUCT_COMPONENT(DebrieSet)
  public:
    int rand = 10;        ///< nothing reads it
    int joinType = -1;    ///< join kind as a block's; a breaking block copies its own in after activation
    bool cancolid = true; ///< the welding window is open
    float mlt = 1;        ///< level mass factor, see levelMassFactor
    float cf = 1;         ///< joint strength coefficient
    int listID = -1;      ///< place granted by the debris budget; negative unregistered, -3 while removed
    bool inited = false;  ///< initialisation had to give the fragment a body; nothing else reads it
    bool isGlass = false; ///< glass never joins
    int contacts = 0;     ///< contacts counted while the welding window was open

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void start() override;
    void onCollisionEnter(const Collision& c) override;

    void InitRB();
    /// Removes the fragment: at once, or by shrinking at `speed`; unregisters it from the budget first.
    void Dimolished(bool instantDeath, float speed);
    /// Removes the fragment after `time` seconds of game time.
    void TimeToDeath(float time);
    void DisColid();
    Routine Dissolve(float speed);
    Routine DeadInTime(float time);

    /// sqrt(1 / (2 (level + 1))); level -1 uses the level 0 factor (blocks don't break there, but
    /// rocket remains and shell pieces still become fragments).
    static float levelMassFactor(int level);

  private:
    /// Clears `cancolid` once `seconds` of game time have passed since the fragment began.
    Routine closeWindowAfter(double seconds);
    /// Whether the events being told find the welding window open (see JoinWindow).
    bool inWindow() const;
    /// The game time the welding window runs from (see debrie_set.cpp).
    double windowStart() const;
    JoinWindow window_;
    double bornAt_ = 0;      ///< game time of the activation step, as the clock then stood
    int64_t bornFrame_ = -1; ///< the frame of the activation step
};

/// A behaviour that swaps its entity for a template clone on `Dead()`.
class Debries : public Component {
    DESTRUCT_COMPONENT(Debries)
  public:
    TemplateRef debries; ///< the template cloned in the entity's place
    void visitFields(FieldVisitor& v) override { v.field("debries", debries); }
    void Dead();
};

} // namespace destruct
