// Which pairs of physics objects may touch: the layer matrix and the body, static and trigger rules.
#pragma once

#include <array>
#include <cstdint>

namespace destruct::physics {

struct BodyRecord;
struct ColliderRecord;

enum class ObjectKind : uint8_t { Body, Static, Trigger };

/// What a Bullet collision object stands for; its user pointer points at one of these.
struct ObjectRef {
    ObjectKind kind = ObjectKind::Static;
    BodyRecord* body = nullptr;     ///< the body itself, or the body a trigger rides on
    ColliderRecord* solo = nullptr; ///< the one collider this object stands for, if it is just one
    int soloId = 0;                 ///< its id, read without touching the collider's record
    int layer = 0;
    int ownerId = 0;      ///< id of that body, 0 when there is none
    bool dynamic = false; ///< a body that is not kinematic
    bool solid = true;    ///< false for a body without any shape
    uint64_t awakeIn = 0; ///< a body: the last sub-step Bullet solved it in (`AwakeSet::subStep`)
};

/// Bit b of row a set: layers a and b collide. Symmetric.
struct LayerMatrix {
    std::array<uint32_t, 32> rows;
    LayerMatrix() { rows.fill(~0u); }
    bool collide(int a, int b) const { return (rows[a & 31] >> (b & 31)) & 1u; }
    void set(int a, int b, bool on);
};

/// What the pair rules need of an object, packed small enough to sit on Bullet's collision object, so the
/// broadphase decides without reaching into our records. Written whenever the object enters the world.
struct FilterWord {
    static constexpr uint32_t kTrigger = 1u << 5, kDynamic = 1u << 6, kSolid = 1u << 7;
    uint32_t bits = 0; ///< layer in bits 0-4, then trigger, dynamic, solid
    int ownerId = 0;
    static FilterWord of(const ObjectRef& r);
};

/// Solid pairs need a dynamic body; pairs with a trigger need a body on either side; nothing of one body
/// meets itself; the layer matrix has the last word.
bool pairAllowed(FilterWord a, FilterWord b, const LayerMatrix& layers);

} // namespace destruct::physics
