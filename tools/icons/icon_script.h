// IconScript: the console script that stages one icon, and the framing that fits a subject to the picture.
#pragma once

#include "platform/core/math.h"

#include <string>
#include <vector>

namespace destruct::icons {

/// The camera every icon is taken with: the renderer's vertical field of view on a square picture.
inline constexpr float kFieldOfView = 60;

/// What is in the picture: the points it must show, gathered while the scene is staged.
struct Subject {
    std::vector<Vec3> points;
    void add(Vec3 p) { points.push_back(p); }
    bool empty() const { return points.empty(); }
};

/// Console lines that stage one picture, written out as one line with "\n" between commands for
/// `./dev icons`. A scene is staged as if seen along `view` (pitch, yaw in degrees); the camera itself always
/// looks up, above the horizon, so the backdrop behind every subject is one plain colour, and the staged
/// scene with its sun is turned to match.
class IconScript {
  public:
    /// `sun`: the studio sun's turn in the staged scene.
    explicit IconScript(Vec3 view = {}, Vec3 sun = {40, -30, 0});
    /// The staged scene turned into the world: positions and rotations as the console sets them.
    Vec3 place(Vec3 staged) const { return turn_ * staged; }
    Vec3 orient(Vec3 stagedEuler) const { return (turn_ * Quat::euler(stagedEuler)).eulerAngles(); }

    IconScript& line(const std::string& command);
    /// A static mesh of `size` (the built-in meshes fit a 1 m box, the cylinder is 2 m tall) at `at` turned
    /// by `euler`, drawn in `material`; it joins `s`.
    IconScript& box(const std::string& name, Vec3 at, Vec3 size, Vec3 euler, const std::string& material,
                    Subject& s, const std::string& mesh = "cube");
    /// Puts the camera where `s` fills `fill` of the picture's height or width, whichever is larger.
    IconScript& frame(const Subject& s, float fill);
    std::string text() const;

  private:
    /// The eye, in the camera's axes, from which `s` fills `fill` of the picture.
    Vec3 framedEye(const Subject& s, float fill) const;
    Quat view_;
    Quat turn_; ///< staged scene -> world
    std::vector<std::string> lines_;
};

std::string vec(Vec3 v);

} // namespace destruct::icons
