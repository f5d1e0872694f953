// SLite: the launcher under the rig's camera; its four fire modes, the bomb counter and auto-fire.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/field.h"

#include <optional>
#include <vector>

namespace destruct {

class Camera;
class Slider;
class Text;
class Toggle;
struct RaycastHit;

class SLite : public Component {
    DESTRUCT_COMPONENT(SLite)
  public:
    /// Fire modes (`useType`).
    static constexpr int kLaunch = 0, kPlace = 1, kEarthQuake = 2, kAirDrop = 3;

    TemplateRef launchPrefab; ///< what every fire mode spawns
    int useType = kLaunch;    ///< fire mode
    /// The launcher of the running scene; the first one activated registers.
    static inline Ref<SLite> SL;
    float scat = 10;                 ///< scatter; taken from the settings at activation
    std::vector<TemplateRef> shotAU; ///< shot effects; only the first is used
    int weapon = 1;                  ///< selected weapon's index in its pack (kept for the menu)
    Ref<Camera> cam;                 ///< the camera `Antzoom` restores
    float startzoom = 0;             ///< field of view `Antzoom` restores; 0 leaves it
    float sens = 0;                  ///< look speed `Antzoom` restores; 0 leaves it
    bool checkzoom = false;          ///< `Antzoom` acts only when set
    Ref<Text> bombsT;                ///< the bomb counter
    Ref<Toggle> autotgl;             ///< the auto-fire switch
    float autotime = 1;              ///< auto-fire period, real seconds at a steady time scale
    Ref<Slider> autotmSlid;          ///< auto-fire rate slider, shots per second
    int bmbsc = 0;                   ///< live charge count
    int mxbmb = 1000;                ///< most live charges; launch and place stop there
    bool autoshoot = false;          ///< auto-fire is on

    void visitFields(FieldVisitor& v) override;
    /// Reads the stored auto-fire period, registers as SL and takes the scatter setting.
    void awake() override;
    /// Turns the auto-fire switch off.
    void onDisable() override;
    void onDestroy() override;

    /// The fire button: dispatches on `useType`.
    void Shoot();
    /// The place button (fire mode 1): places one charge under the cross-hair.
    void Place();
    /// Launches `launchPrefab` from the muzzle toward the aimed point, scattered.
    void MShoot();
    /// Detonates every live charge, or places and detonates one when there are none.
    void Boom();
    /// Places a charge under the cross-hair and detonates it at once.
    void PlaceBoom();
    /// Spawns the earthquake source at height 10 under the aim, turned by the launcher's yaw.
    void PlaceEarthQuake();
    /// Drops `launchPrefab` from 20 above the topmost surface over the aimed point.
    void AirSpawn();
    /// A charge is detonating: recount the live charges.
    void DeadRocket();
    /// Removes every weapon object and explosion and resets the counter.
    void ClearAll();
    /// Restores the camera's look speed and field of view (the pause menu opens).
    void Antzoom();
    /// The auto-fire slider: `tm` shots per second.
    void SetAutoSpeed(float tm);
    /// The auto-fire switch.
    void ToggleAutoShoot(bool sht);
    /// Fires once per `autotime` while `autoshoot` is on.
    Routine AutoShoot();

    /// The counter text: live count, "/", limit.
    void refreshCounter();
    /// The aim ray from the rig's camera along its forward axis; empty on a miss.
    std::optional<RaycastHit> aimRay();
    /// Rotation of a launch toward `target` with `scatter`'s random offsets added to x and y.
    static Quat scatteredRotation(Quat aim, float scatter);

  private:
    Entity* spawn(Vec3 position, Quat rotation);
    /// Adds one to the count when `e` carries a charge.
    void countCharge(Entity* e);
    Entity* placeAt(const RaycastHit& hit);
    Routine removeAfter(Ref<Entity> e, double seconds);
    /// Keeps a new shot clear of the launcher's other shots until it is some metres from the muzzle.
    Routine keepApart(Ref<Entity> shot, Vec3 muzzle);
    void fireOnce();
};

} // namespace destruct
