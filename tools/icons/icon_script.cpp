// IconScript: staging lines for the console, boxes that join the subject, and the framing camera.
#include "icon_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace destruct::icons {

namespace {
constexpr float kPi = 3.14159265f;
/// The camera looks this far up: above the horizon the sky is one colour when its zenith and horizon agree.
constexpr float kLookUp = 35;
} // namespace

std::string vec(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.4g, %.4g, %.4g]", double(v.x), double(v.y), double(v.z));
    return buf;
}

IconScript::IconScript(Vec3 view, Vec3 sun)
    : view_(Quat::euler(view)), turn_(Quat::euler(-kLookUp, 0, 0) * Quat::euler(view).inverse()) {
    line("sky \"Icon Backdrop\"");
    // Smoke trails and exhaust glows would hide a rocket's shape.
    line("set scenesettings.Smoke false").line("set scenesettings.Light false");
    line("new Sun 0 0 0").line("add @Sun Light").line("set @Sun:Transform.eulerAngles " + vec(orient(sun)));
}

IconScript& IconScript::line(const std::string& command) {
    lines_.push_back(command);
    return *this;
}

IconScript& IconScript::box(const std::string& name, Vec3 at, Vec3 size, Vec3 euler,
                            const std::string& material, Subject& s, const std::string& mesh) {
    line("new " + name + " 0 0 0");
    line("set @" + name + ":Transform.position " + vec(place(at)));
    line("set @" + name + ":Transform.eulerAngles " + vec(orient(euler)));
    line("set @" + name + ":Transform.localScale " + vec(size));
    line("add @" + name + " MeshFilter").line("set @" + name + ":MeshFilter.mesh \"" + mesh + "\"");
    line("add @" + name + " MeshRenderer")
        .line("set @" + name + ":MeshRenderer.material \"" + material + "\"");
    Quat turn = Quat::euler(euler);
    float tall = mesh == "cylinder" ? 1.0f : 0.5f;
    for (int i = 0; i < 8; ++i)
        s.add(at +
              turn * scale(size, Vec3{i & 1 ? 0.5f : -0.5f, i & 2 ? tall : -tall, i & 4 ? 0.5f : -0.5f}));
    return *this;
}

IconScript& IconScript::frame(const Subject& s, float fill) {
    Vec3 eye = framedEye(s, fill);
    line("find MainCamera as cam");
    line("set @cam:Transform.position " + vec(place(view_ * eye)));
    line("set @cam:Transform.eulerAngles " + vec(orient(view_.eulerAngles())));
    return *this;
}

Vec3 IconScript::framedEye(const Subject& s, float fill) const {
    // The subject's points in the camera's axes, as the staged view sees them.
    std::vector<Vec3> seen;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (Vec3 p : s.points) {
        Vec3 q = view_.inverse() * p;
        seen.push_back(q);
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    float wanted = std::tan(kFieldOfView * 0.5f * kPi / 180) * fill;
    float middle = (lo.z + hi.z) * 0.5f;
    Vec3 eye{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, lo.z - std::max(hi.x - lo.x, hi.y - lo.y)};
    // Perspective draws near parts larger: move the eye until the points as drawn fill the share wanted,
    // centred, never nearer than a few centimetres to the front.
    for (int i = 0; i < 40; ++i) {
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (Vec3 q : seen) {
            float depth = q.z - eye.z;
            x0 = std::min(x0, (q.x - eye.x) / depth), x1 = std::max(x1, (q.x - eye.x) / depth);
            y0 = std::min(y0, (q.y - eye.y) / depth), y1 = std::max(y1, (q.y - eye.y) / depth);
        }
        float distance = middle - eye.z;
        eye.x += (x0 + x1) * 0.5f * distance;
        eye.y += (y0 + y1) * 0.5f * distance;
        float drawn = std::max(x1 - x0, y1 - y0) * 0.5f;
        eye.z = std::min(middle - distance * drawn / wanted, lo.z - 0.05f);
    }
    return eye;
}

std::string IconScript::text() const {
    std::string out;
    for (const std::string& l : lines_)
        out += l + "\\n";
    return out;
}

} // namespace destruct::icons
