// Lrocket: the flight of launched rockets and thrown balls (straight, bee-like weaving, fall-then-fly,
// throw).
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "weapons/aim_solver.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace destruct {

class Rigidbody;

class Lrocket : public Component {
    DESTRUCT_COMPONENT(Lrocket)
  public:
    enum class ChargeType : int32_t { Stright = 0, OneShot = 1, BeeLike = 2, FallFly = 3 };

    ChargeType type = ChargeType::Stright;
    Ref<Entity> smok;  ///< smoke trail child, removed when smoke is off
    Ref<Entity> light; ///< light child, removed when lights are off
    float speed = 1;   ///< flight speed parameter; randomised by ±10 % at start
    Ref<Rigidbody> rb; ///< the entity's body, cached at start
    /// The per-frame flight step chosen at start, given the frame's game delta and time; empty for a
    /// thrown ball.
    std::function<void(float, float)> moveShell;
    /// The point under the crosshair when it was launched: at start, once its own speed is drawn, the
    /// rocket turns so that its flight passes through it (gravity and the muzzle's offset allowing for).
    std::optional<Vec3> aimAt;
    /// The launcher's scatter, turned on top of that aim.
    Quat aimScatter;

    /// `type` is written as its number in templates: 0 straight, 1 thrown ball, 2 bee, 3 fall-fly.
    void visitFields(FieldVisitor& v) override;
    void start() override;
    void update() override;

    /// Powered flight along the forward axis until the speed nears ten times `speed`.
    void StrightFly();
    /// Weaves about its own right and up axes a quarter period apart while thrusting forward.
    void BeeFly();
    /// The flight step of a frame of `dt` game seconds ending at game time `t`.
    void fly(float dt, float t);
    void straightStep(float dt);
    void beeStep(float dt, float t);
    /// Random tumbling whose strength follows the square of the scatter setting.
    Routine RandRot();
    /// After 4 s a small ball joins the debris and shrinks out; the flight behaviour then leaves.
    Routine AddDissolver();
    bool isBall() const { return type == ChargeType::OneShot; }

    /// Torque range of the tumbling for a scatter value: 2 (scat / 125)^2.
    static float tumbleStrength(float scat);
    /// Collision detection a thrown ball of x scale `xScale` needs at target time scale `rate`.
    static int ballCollisionDetection(float rate, float xScale);
    /// How this kind flies at speed parameter `spd` with `body`'s mass and drag under `gravity`, stepped
    /// every `step` seconds; empty for a bee rocket, which weaves on purpose and has no path to foretell.
    std::optional<FlightModel> flight(float spd, const Rigidbody& body, Vec3 gravity, float step) const;

  private:
    void throwBall();
    /// Turns toward `aimAt` along a path that reaches it; when none does, keeps the launcher's aim.
    void aimFlight(const Rigidbody& body);
};

} // namespace destruct
