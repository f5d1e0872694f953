// Infoedit: the snap-anchor marker pair of a placed block, switched to suit the preview's turn.
#include "builder/infoedit.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Infoedit);

bool axisTurned(float degrees) {
    return std::fmod(degrees, 180.0f) > 1.0f;
}

OrientationFlags orientationFromAxes(bool x, bool y, bool z) {
    // Rows of the turn table, indexed by x + 2y + 4z: upright, side, circular, alternative pre-turned.
    static constexpr OrientationFlags kTable[8] = {
        {false, false, false, false}, // none
        {false, false, true, false},  // x
        {false, true, false, true},   // y
        {false, true, true, false},   // x y
        {true, false, false, true},   // z
        {false, true, true, true},    // x z
        {true, false, true, false},   // y z
        {false, false, true, false},  // x y z
    };
    return kTable[(x ? 1 : 0) + (y ? 2 : 0) + (z ? 4 : 0)];
}

void Infoedit::visitFields(FieldVisitor& v) {
    v.field("rots", rots);
    v.field("axrot", axrot);
    v.field("uprt", uprt);
    v.field("sdrt", sdrt);
    v.field("cicrot", cicrot);
    v.field("inrot", inrot);
}

void Infoedit::awake() {
    Vec3 e = transform().eulerAngles();
    bool x = axisTurned(e.x), y = axisTurned(e.y), z = axisTurned(e.z);
    if (!x && !y && !z) return;
    axrot = {x, y, z};
    OrientationFlags f = orientationFromAxes(x, y, z);
    uprt = f.upright;
    sdrt = f.side;
    cicrot = f.circular;
    if (f.preturn) turnAlternative(true);
    Change(uprt, sdrt);
}

void Infoedit::turnAlternative(bool turned) {
    if (rots.size() >= 2 && rots[1]) rots[1]->transform().rotate(Vec3{1, 0, 0}, turned ? 90.0f : -90.0f);
    inrot = turned;
}

void Infoedit::Change(bool upp, bool perp) {
    bool alternative = false;
    bool target = inrot;
    if (upp) {
        alternative = !uprt;
        if (alternative) target = !cicrot;
    } else if (uprt) {
        alternative = true;
        target = perp ? cicrot : !cicrot;
    } else if (perp != sdrt) {
        alternative = true;
        target = cicrot;
    }
    if (target != inrot) turnAlternative(target);
    if (rots.size() >= 1 && rots[0]) rots[0]->setActive(!alternative);
    if (rots.size() >= 2 && rots[1]) rots[1]->setActive(alternative);
}

} // namespace destruct
