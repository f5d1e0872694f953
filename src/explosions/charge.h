// Charge: everything that explodes; decides when it goes off, then shows, sounds and creates the blast.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/field.h"

#include <functional>
#include <vector>

namespace destruct {

class Explosion;
class ParticleSystem;

class Charge : public Component {
    DESTRUCT_COMPONENT(Charge)
  public:
    /// Told after every detonation so the launcher can recount its placed charges; the launcher sets it
    /// while it exists and clears it when it goes. Empty: nobody listens.
    static inline std::function<void()> launcherDeadRocket;

    bool overrideForce = true; ///< the charge's own parameters go into the volume and tune the effect
    float peakTime = 0;        ///< becomes the volume's maxRadTime
    float radius = 0;          ///< becomes the volume's distance; sizes the effect
    float duration = 0;        ///< becomes the volume's duration; times the effect
    float force = 0;           ///< becomes the volume's Hit; the effect is tuned only above 0
    float sizer = 1;           ///< uniform scale of the effect
    TemplateRef exsound;       ///< sound template (an entity with an audio source)
    std::vector<TemplateRef> Explosion; ///< effect templates, one per effect pack
    TemplateRef ForceExplosion;         ///< optional template carrying the volume
    TemplateRef Debr;                   ///< shell template: its children are fragments
    float LifeTime = 0;                 ///< fuse, game seconds; 0 or less: none
    Ref<Entity> spawn;                  ///< where sound, effect and volume template appear
    Ref<Entity> smoke;                  ///< the smoke trail, a child part
    bool ce = true;                     ///< armed
    float detonationForce = 0;          ///< impact budget, N s; above 0 contacts spend it first
    Vec3 velDirection;                  ///< velocity at detonation; throws the shell

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void onCollisionEnter(const Collision& c) override;

    /// Detonates now if still armed.
    void Dead();
    /// The fuse: drops the box collider, then detonates.
    void DeadT();
    /// Dismantles the charge: strips it now, and next frame removes it and releases the shell.
    Routine Deaddy();

    /// Divisor of impact impulses: (time scale)^0.35 clamped to [0.1, 1].
    static float impulseDivisor(float timeScale);

  private:
    Routine fuse();
    void playSound();
    void releaseSmoke();
    void showEffect();
    void tuneEffect(Entity& fx);
    destruct::Explosion* createVolume();
    void releaseShell();
};

} // namespace destruct
