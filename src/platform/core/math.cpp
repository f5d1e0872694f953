// Vector and quaternion maths: Euler conventions, look and from-to rotations.
#include "platform/core/math.h"

#include <algorithm>
#include <cstdio>

namespace destruct {

// Computes rotations, angles and clamped steps as plain values, with no shared state. Quat::euler
// chains three angleAxis results and Quat::eulerAngles undoes that chain, so the multiplication
// order in one fixes the matrix terms read in the other. Degenerate directions and near-zero
// quaternions fall back to identity or a substitute axis rather than dividing by zero.
// Quat::rotate and Quat::slerp use their quaternions as given and so need unit length, while
// eulerAngles and angleBetween normalise first.
Vec3 moveTowards(Vec3 a, Vec3 b, float maxStep) {
    Vec3 d = b - a;
    float len = d.length();
    // Returning b itself lands exactly on the target, without rounding drift. The second test
    // covers a maxStep below len, negative included, when len is too small to divide by.
    if (len <= maxStep || len < 1e-9f) return b;
    return a + d / len * maxStep;
}

// A negative maxStep moves a away from b.
float moveTowards(float a, float b, float maxStep) {
    if (std::fabs(b - a) <= maxStep) return b;
    return a + (b > a ? maxStep : -maxStep);
}

float wrapDegrees(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -30 becomes 330 here.
    if (r < 0) r += 360.0f;
    // A tiny negative such as -0.000001 rounds to exactly 360 after the addition and must become
    // 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about Y gives (0, 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    // yaw * pitch * roll: the roll about Z happens first, then pitch about X, then yaw about Y.
    return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-9f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::rotate(Vec3 v) const {
    Vec3 q{x, y, z};
    // Equals q * v * inverse(q) for a unit quaternion, with fewer multiplications. For 90 degrees
    // about Y and v = (0, 0, 1), t is (1.414, 0, 0) and the result is (1, 0, 0).
    Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix of R = Ry(yaw) Rx(pitch) Rz(roll): m12 = -sin(pitch).
    Quat q = normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    // Rounding can push m12 just past 1, where asin would return NaN.
    float pitch = std::asin(clamp(-m12, -1.0f, 1.0f));
    float yaw, roll;
    // Within about 0.26 degrees of straight up or down, the terms used for yaw and roll shrink
    // towards zero and their atan2 becomes noise.
    if (std::fabs(m12) < 0.99999f) {
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: put all of the turn about the vertical into yaw.
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        yaw = std::atan2(-m20, m00);
        roll = 0;
    }
    return {wrapDegrees(pitch * kRad2Deg), wrapDegrees(yaw * kRad2Deg), wrapDegrees(roll * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() == 0) return identity();
    Vec3 r = cross(up, f);
    // An up parallel to f leaves no sideways axis, so another axis that cannot be parallel to f
    // takes its place.
    if (r.sqrLength() < 1e-10f) r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is safely large; s is four times it, so the
    // divisions stay accurate. Here w exceeds 0.5.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a.sqrLength() == 0 || b.sqrLength() == 0) return identity();
    float d = dot(a, b);
    // Opposite directions make both the cross product and 1 + d vanish, so a half turn about some
    // axis perpendicular to a is used.
    if (d < -0.999999f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    // The cross product has length sin and w is 1 + cos, which normalise to the half-angle sine
    // and cosine. Right to up gives (0, 0, 1, 1), a 90 degree turn about Z.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    // q and -q are the same rotation; flipping b takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations would divide by a sine close to zero, so they are blended linearly
    // and normalised.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, and the cap keeps acos in its domain.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

std::string toString(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

} // namespace destruct
