// MapLayout: placing the repeats of each piece and copying block prototypes into the map template.
#include "maps/map_layout.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/field_value.h"
#include "platform/scene/template.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace destruct {

// Turns the short list of pieces on a map template's root into real block entities, once per
// template. For each piece, expand finds the block's template, checks the counts and the block
// cap, then walks layers, depth and columns, skipping gaps. Each repeat gets a position and turn
// from placeRepeat and a deep copy of the block's prototype under the map's root. Problems become
// messages, so a bad piece does not undo the ones placed before it.
DESTRUCT_REGISTER_COMPONENT(MapLayout);

namespace {

constexpr float kPi = 3.14159265358979f;

// A pose relative to the map's root, before the prototype's own rotation is added.
struct Placement {
    Vec3 position;
    Quat rotation;
};

/// Copies a prototype tree under `parent` (another template's entity), recording what became what.
Entity* copyTree(const Entity& from, Template& into, Entity* parent, RefRemap& remap) {
    Entity* e = into.createEntity(from.name(), parent);
    e->setTag(from.tag());
    e->setLayer(from.layer());
    e->setActive(from.activeSelf());
    const Transform& ft = from.transform();
    e->transform().setLocalPosition(ft.localPosition());
    e->transform().setLocalRotation(ft.localRotation());
    e->transform().setLocalScale(ft.localScale());
    remap.entities[&from] = e;
    // Only the type and the enabled state are copied here; copyPrototype writes the field values
    // once the whole tree exists.
    for (auto& c : from.components()) {
        auto copy = ComponentRegistry::create(c->typeName());
        if (!copy) continue; // every prototype component was made through the registry
        copy->setEnabled(c->enabled());
        remap.components[c.get()] = e->addComponent(std::move(copy));
    }
    for (Entity* child : ft.children())
        copyTree(*child, into, e, remap);
    return e;
}

// Copies in two passes. The first creates every entity and component and records the pairs, the
// second writes the fields with references mapped to the copies. In a single pass, a field
// pointing at a part created later would have no copy to map to.
Entity* copyPrototype(const Entity& from, Template& into, Entity* parent) {
    RefRemap remap;
    Entity* root = copyTree(from, into, parent, remap);
    // The const_cast is needed because fields are read through a visitor that takes the component
    // as non-const.
    for (auto& [source, copy] : remap.components)
        writeFields(*copy, readFields(const_cast<Component&>(*source)), &remap);
    return root;
}

// A positive radius places repeats on a ring and ignores z, step.x, step.z and oddShift; otherwise
// they form a grid. In both, y counts layers of height step.y.
Placement placeRepeat(const MapPiece& p, int x, int y, int z) {
    Quat turn = Quat::euler(p.rotation);
    bool odd = (y % 2) != 0;
    if (p.radius > 0) {
        bool fullCircle = std::fabs(p.arc) >= 360;
        // On a full circle the last repeat must not land on the first, so 8 repeats over 360
        // degrees stand 45 apart and end at 315. An open arc fills both ends: 5 repeats over 90
        // stand 22.5 apart and end at 90. The max keeps a single repeat from dividing by zero.
        int spans = fullCircle ? p.countX : std::max(1, p.countX - 1);
        float yaw =
            p.startAngle + p.arc * static_cast<float>(x) / static_cast<float>(spans) + (odd ? p.oddTurn : 0);
        // Yaw 0 points along +z and 90 along +x. The block is turned by the same yaw after its own
        // rotation, so each one keeps the same side facing outward.
        float a = yaw * kPi / 180;
        Vec3 out{std::sin(a) * p.radius, static_cast<float>(y) * p.step.y, std::cos(a) * p.radius};
        return {p.position + out, Quat::euler(0, yaw, 0) * turn};
    }
    Vec3 offset{static_cast<float>(x) * p.step.x, static_cast<float>(y) * p.step.y,
                static_cast<float>(z) * p.step.z};
    // Layers 1, 3, 5 and so on are shifted, which gives walls their staggered joints.
    if (odd) offset = offset + p.oddShift;
    return {p.position + offset, turn};
}

bool skipped(const MapPiece& p, int x, int y, int z) {
    for (const MapGap& g : p.gaps)
        if (g.contains(x, y, z)) return true;
    return false;
}

} // namespace

// Both ends are included and rounded to the nearest whole index, so a range from 1.6 to 3.4 covers
// 2 and 3. A range whose start is above its end on any axis contains nothing.
bool MapGap::contains(int x, int y, int z) const {
    auto in = [](int i, float a, float b) {
        return i >= static_cast<int>(std::lround(a)) && i <= static_cast<int>(std::lround(b));
    };
    return in(x, from.x, to.x) && in(y, from.y, to.y) && in(z, from.z, to.z);
}

void MapPiece::visitFields(FieldVisitor& v) {
    v.field("block", block);
    v.field("name", name);
    v.field("position", position);
    v.field("rotation", rotation);
    v.field("countX", countX);
    v.field("countY", countY);
    v.field("countZ", countZ);
    v.field("step", step);
    v.field("oddShift", oddShift);
    v.field("radius", radius);
    v.field("arc", arc);
    v.field("startAngle", startAngle);
    v.field("oddTurn", oddTurn);
    v.field("gaps", gaps);
}

// Returns 0 for a count below 1, which expand reports as an error. Gaps are not subtracted, so
// this is an upper bound on the blocks made.
int MapPiece::total() const {
    if (countX < 1 || countY < 1 || countZ < 1) return 0;
    // Counted wide and held at INT_MAX: a huge piece must fail the block cap, not wrap past it.
    const long long most = std::numeric_limits<int>::max();
    // Two int counts multiplied always fit in a long long, and clamping before the second product
    // keeps that one in range too. For example, 100000 * 100000 is held at INT_MAX.
    long long n = std::min(most, (long long)countX * countY);
    return int(std::min(most, n * (radius > 0 ? 1 : countZ)));
}

void MapLayout::visitFields(FieldVisitor& v) {
    v.field("pieces", pieces);
}

std::vector<std::string> MapLayout::expand(Template& t, const TemplateLibrary& library) {
    Entity& root = t.root();
    MapLayout* layout = root.get<MapLayout>();
    // The flag is set before any work, so a second call adds no duplicate blocks and repeats no
    // messages, even if the first had errors.
    if (!layout || layout->expanded_) return {};
    layout->expanded_ = true;
    std::vector<std::string> errors;
    int made = 0;
    for (size_t i = 0; i < layout->pieces.size(); ++i) {
        const MapPiece& p = layout->pieces[i];
        std::string where = t.name() + ": MapLayout.pieces[" + std::to_string(i) + "]";
        const Template* block = library.find(p.block.name);
        if (!block) {
            errors.push_back(where + ".block: unknown template \"" + p.block.name + "\"");
            continue;
        }
        if (p.total() == 0) {
            errors.push_back(where + ": countX, countY and countZ must be 1 or more");
            continue;
        }
        // Written as a subtraction because made + total could overflow when the total is INT_MAX.
        // Unlike the errors above, this one ends the loop: later pieces are not tried, while
        // blocks already made stay.
        if (p.total() > kMaxBlocks - made) {
            errors.push_back(where + ": the map would hold more than " + std::to_string(kMaxBlocks) +
                             " blocks");
            break;
        }
        const Entity& proto = block->root();
        // A ring has no depth, so countZ is ignored here just as in total and the same spot is not
        // filled repeatedly.
        int depth = p.radius > 0 ? 1 : p.countZ;
        for (int y = 0; y < p.countY; ++y)
            for (int z = 0; z < depth; ++z)
                for (int x = 0; x < p.countX; ++x) {
                    if (skipped(p, x, y, z)) continue;
                    Placement at = placeRepeat(p, x, y, z);
                    Entity* e = copyPrototype(proto, t, &root);
                    if (!p.name.empty()) e->setName(p.name);
                    // The position replaces the prototype root's own, while its rotation is kept
                    // and applied before the placement's. The scale stays as copied.
                    e->transform().setLocalPosition(at.position);
                    e->transform().setLocalRotation(at.rotation * proto.transform().localRotation());
                    ++made;
                }
    }
    return errors;
}

} // namespace destruct
