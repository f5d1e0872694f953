// scenesettings: the scene's one settings record and the simulation clock it drives.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/text.h"

#include <string>
#include <vector>

namespace destruct {

class Entity;

/// A time scale as the game shows it: times 100, cut toward zero, over 100, shortest form ("1", "0.09").
std::string timeScaleText(float timeScale);

/// Every other part of the game reads switches and values from here (through `SS`), never from the store.
/// It registers and loads the stored settings at activation and owns the time scale, the fixed physics
/// step, the catch-up limit and the physics contact offset, all derived from the game-speed setting and
/// the physics quality.
class scenesettings : public Component {
    DESTRUCT_COMPONENT(scenesettings)
  public:
    // Class-wide values: they outlive a scene reload.
    /// The record of the running scene, set at its activation; null before and after.
    static inline Ref<scenesettings> SS;
    static inline int explosion = 1; ///< visual explosions on (1) or off (0)
    static inline float FDT = 0.9f;  ///< physics quality; divides the fixed step
    static inline float sens = 1;    ///< camera look sensitivity
    static inline float MscV = 0.2f; ///< music volume 0..1
    static inline float FXV = 0.2f;  ///< effects volume 0..1; scales every sound but the music
    static inline float MastV = 1;   ///< master volume of the audio listener
    static inline float FOV = 60;    ///< camera field of view, degrees
    static inline float Scat = 10;   ///< scatter of launched projectiles

    static constexpr float StoneHoldForce = 1.5f;     ///< joint hold factor, join type 0 (stone)
    static constexpr float WoodHoldForce = 0.35f;     ///< join type 1 (wood)
    static constexpr float AllHoldForce = 1;          ///< join type 9 (joins everything)
    static constexpr float physicsDeltaTime = 0.059f; ///< base fixed step at time scale 1 and quality 1, s

    bool ProDest = true;          ///< collision damage: blocks are hurt by impacts too
    bool Light = true;            ///< explosions and rockets emit light
    bool Smoke = true;            ///< explosions, charges and rockets emit smoke
    bool AlwaysDetonate = false;  ///< charges always detonate on contact (scene data)
    bool AdditionDebs = true;     ///< additional debris switch
    bool velcro = true;           ///< placed objects stick to what they touch
    bool forceTimeChange = false; ///< speed changes apply at once instead of easing
    bool interpolation = true;    ///< rigid bodies are interpolated between steps
    /// Slow motion on impact: full speed while nothing explodes, the player's slow motion once a shot does.
    bool impactSlowMo = true;
    int maxDebris = 10;                  ///< debris budget; replaced by the stored limit at activation
    int explosionPack = 0;               ///< explosion effect set used by charges
    int conatctsLimit = 3;               ///< contacts after which a fragment stops forming joints
    Ref<Entity> loadcam;                 ///< camera shown during a scene load
    Ref<Entity> loadpanel;               ///< panel hidden when a scene load ends
    int type = 0;                        ///< debris detail level: -1 blocks never break, 0..5 ever finer
    float rate = 0.3f;                   ///< target time scale (the game-speed setting squared once loaded)
    bool speedChanging = false;          ///< a GoToTargetSpeed routine is running
    Ref<Text> currentSpeed;              ///< shows the current time scale
    std::vector<Ref<Entity>> debrisList; ///< the debris budget's registry

    void visitFields(FieldVisitor& v) override;
    /// Registers as SS, loads the stored settings and applies the stored game speed.
    void awake() override;

    /// Takes a game-speed setting s (time scale s squared), stores it, and sets or eases the time scale.
    void SetSpeed(float speed);
    /// Eases the time scale toward `rate`, one step a frame.
    Routine GoToTargetSpeed();
    /// The game-speed setting of the current target: the square root of `rate`.
    float getSliderRate() const;
    float getTargetRate() const { return rate; }
    /// Takes a physics quality: FDT = q, and the fixed step and contact offset follow.
    void SetPhysics(float speed);
    /// Fixed step for the current time scale.
    float Getfdt() const;
    /// Fixed step for the target time scale `rate`.
    float GetfdtRate() const;
    /// Loads scene number lvl (at the end of this frame).
    void Load(int lvl);
    /// Shows the loading screen, waits 0.5 s of game time, then loads scene number i.
    Routine Loading(int i);

    // The debris budget: at most `maxDebris` fragments registered in `debrisList`.
    /// Admits a fragment: its place, or -1 when refused (a full budget may evict a random one instead).
    int DebriApprove(Entity* debr);
    /// Removes the first entry referring to `go`.
    void RemoveDebri(Entity* go);
    /// Removes every live registered fragment at once and empties the registry.
    void ClearDebris();
    /// Trims the registry to `maxDebris`, removing the newest entries at once.
    void LimitUpdate();

    // Slow motion on impact (when `impactSlowMo` is on).
    /// An explosion starts: time eases into the player's slow motion, if it is not there already.
    void ImpactStarted();
    /// Something broke: the slow motion of the impact lasts a while longer.
    void SomethingBroke();
    /// Sets the switch and eases toward the speed it gives now.
    void SetImpactSlowMo(bool on);
    /// Whether an impact holds the player's slow motion now.
    bool impactSlowed() const { return impactSlowed_; }
    /// The time scale the clock eases to: `rate`, or at least full speed while calm with slow motion on
    /// impact.
    float clockTarget() const;
    /// Running real seconds with nothing broken after which an impact's slow motion eases back out.
    static constexpr double kCalmAfter = 2.5;

    void update() override;

    /// The physics default contact offset the clock last set, metres.
    float contactOffset() const { return contactOffset_; }

  private:
    void loadStored();
    void showSpeed();
    void setContactOffset(float metres);
    void startEasing();
    void retarget();

    float contactOffset_ = 0.02f;
    RoutineHandle easing_;
    bool impactSlowed_ = false;
    double calmFor_ = 0;   // running real seconds since the last explosion or break of an impact
    float easeFactor_ = 1; // how much faster than a speed change the current ease runs
};

} // namespace destruct
