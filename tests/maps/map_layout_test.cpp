// Map layouts: repeats, gaps, rings and copied prototypes; and the shipped maps' blocks neither overlap
// nor float.
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "game/content.h"
#include "maps/map_catalogue.h"
#include "maps/map_layout.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"

#include <array>
#include <cmath>

namespace destruct::test {
namespace {

/// An oriented box of a map piece in the map root's axes, slightly shrunk so that touching is not overlap.
struct Box {
    // Taken from the piece's local transform, so it is in the root's space only for direct
    // children of the root.
    Vec3 centre;
    std::array<Vec3, 3> axis;
    // Half extents along axis[0], axis[1] and axis[2], with scale and margin already included.
    Vec3 half;
};

// Fills out from the entity's collider and local transform. Returns false, with out untouched,
// when there is neither a box collider nor a cylinder mesh. A negative grow shrinks the box on all
// sides and a positive one enlarges it. A cylinder counts as a full 1 x 2 x 1 box, corners
// included.
bool boxOf(const Entity& e, float grow, Box& out) {
    Vec3 size;
    if (auto* b = e.get<BoxCollider>())
        size = b->size;
    else if (auto* m = e.get<MeshCollider>(); m && m->mesh == "cylinder")
        size = {1, 2, 1};
    else
        return false;
    const Transform& t = e.transform();
    Vec3 s = t.localScale();
    Quat q = t.localRotation();
    out.centre = t.localPosition();
    out.axis = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
    // The margin is added after scaling, so it is the same distance for large and small blocks:
    // size 1 at scale 0.25 with grow -0.01 gives 0.125 - 0.01 = 0.115.
    out.half = Vec3{size.x * s.x, size.y * s.y, size.z * s.z} * 0.5f + Vec3{grow, grow, grow};
    return true;
}

float halfOf(const Box& b, int i) {
    return i == 0 ? b.half.x : (i == 1 ? b.half.y : b.half.z);
}

// Half the length of the box's projection on dir, which must be a unit vector for the result to be
// a distance. A unit cube turned 45 degrees about y reaches 2 x 0.5 x 0.707 = 0.707 along x
// instead of 0.5.
float reach(const Box& b, Vec3 dir) {
    float r = 0;
    for (int i = 0; i < 3; ++i)
        r += halfOf(b, i) * std::fabs(dot(b.axis[static_cast<size_t>(i)], dir));
    return r;
}

/// Separating-axis test of two oriented boxes.
bool overlap(const Box& a, const Box& b) {
    // Cheap way out: boxes whose bounding spheres are apart cannot meet. The shipped maps are
    // compared pair by pair, so most of the work would otherwise go into building axes for distant
    // blocks.
    if (distance(a.centre, b.centre) > a.half.length() + b.half.length()) return false;
    std::vector<Vec3> axes(a.axis.begin(), a.axis.end());
    axes.insert(axes.end(), b.axis.begin(), b.axis.end());
    // Adds up to nine edge-against-edge directions to the six face normals. Parallel edges give a
    // cross product near zero, which cannot be normalized and adds no direction the face normals
    // lack.
    for (Vec3 u : a.axis)
        for (Vec3 v : b.axis)
            if (Vec3 c = cross(u, v); c.length() > 1e-4f) axes.push_back(c.normalized());
    Vec3 d = b.centre - a.centre;
    // One axis with a gap proves the boxes apart. The comparison is strict, so exact contact
    // counts as overlap, which is why callers shrink boxes first when contact should be allowed.
    for (Vec3 n : axes)
        if (std::fabs(dot(d, n)) > reach(a, n) + reach(b, n)) return false;
    return true;
}

// Bottom of the box on the y axis. Going through reach() keeps it right for tilted boxes, where
// half.y alone would be too small or too large.
float lowest(const Box& b) {
    return b.centre.y - reach(b, Vec3::up());
}

// The layout tests write short piece lists, expand them and inspect the children of the template
// root; the last test runs the box helpers above over the shipped maps. The content is loaded once
// for the suite because the pieces refer to shipped blocks and figures.
class MapLayouts : public SceneTestContext {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    // Wraps the pieces in a template with one MapLayout and expands it at once. Messages are kept
    // in the fixture, replaced by each call, instead of failing here, so that tests of bad pieces
    // can look at them.
    Template& layout(const std::string& name, const std::string& pieces) {
        Template& t =
            templateFrom(name, R"({"components": [{"type": "MapLayout", "pieces": [)" + pieces + "]}]}");
        errors = MapLayout::expand(t, TemplateLibrary::global());
        return t;
    }
    std::vector<Vec3> positions(const Template& t) const {
        std::vector<Vec3> out;
        for (Entity* c : t.root().transform().children())
            out.push_back(c->transform().localPosition());
        return out;
    }
    std::vector<std::string> errors;
};

// The expected order has x running fastest, then z, then y. The gap removes x index 1 from layer 0
// in both z rows, so 12 - 2 = 10 blocks remain. Layer 1 is odd and moves by 0.25, which gives x
// 0.25, 0.75 and 1.25 at y 0.125 + 0.25 = 0.375.
TEST_F(MapLayouts, RowsRepeatAlongEachAxisWithGapsAndAShiftedOddLayer) {
    Template& t =
        layout("test_layouts/rows", R"({"block": "blocks/brick", "position": [0, 0.125, 0], "countX": 3,
        "countY": 2, "countZ": 2, "step": [0.5, 0.25, 1], "oddShift": [0.25, 0, 0],
        "gaps": [{"from": [1, 0, 0], "to": [1, 0, 1]}]})");
    EXPECT_TRUE(errors.empty());
    std::vector<Vec3> expected = {
        {0, 0.125f, 0},     {1, 0.125f, 0},     {0, 0.125f, 1},     {1, 0.125f, 1},     {0.25f, 0.375f, 0},
        {0.75f, 0.375f, 0}, {1.25f, 0.375f, 0}, {0.25f, 0.375f, 1}, {0.75f, 0.375f, 1}, {1.25f, 0.375f, 1}};
    std::vector<Vec3> got = positions(t);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LT(distance(got[i], expected[i]), 1e-5f) << i;
    Entity* first = t.root().transform().child(0);
    EXPECT_EQ(first->name(), "brick");
    EXPECT_EQ(first->transform().localScale(), (Vec3{0.5f, 0.25f, 0.25f})) << "the block keeps its own size";
}

// Four blocks on a ring are 90 degrees apart, starting towards +z: block 0 is at z 2 + 3 = 5 and
// block 1 at x 1 + 3 = 4. Index 4 opens the second layer, where the 45 degree turn puts it 3 x
// 0.707 = 2.12 from the centre on both x and z. The yaw equals the angle on the ring.
TEST_F(MapLayouts, RingsFaceOutwardAndTurnEveryOddLayer) {
    Template& t = layout("test_layouts/ring", R"({"block": "blocks/stone_cube", "position": [1, 0.5, 2],
        "countX": 4, "countY": 2, "step": [0, 1, 0], "radius": 3, "oddTurn": 45})");
    ASSERT_EQ(t.root().transform().childCount(), 8u);
    struct Case {
        size_t index;
        Vec3 position;
        float yaw;
    } cases[] = {{0, {1, 0.5f, 5}, 0},
                 {1, {4, 0.5f, 2}, 90},
                 {4, {1 + 3 * std::sqrt(0.5f), 1.5f, 2 + 3 * std::sqrt(0.5f)}, 45}};
    for (const Case& c : cases) {
        const Transform& tr = t.root().transform().child(c.index)->transform();
        EXPECT_LT(distance(tr.localPosition(), c.position), 1e-4f) << c.index;
        EXPECT_LT(angleBetween(tr.localRotation(), Quat::euler(0, c.yaw, 0)), 0.01f) << c.index;
    }
}

TEST_F(MapLayouts, CopiedFiguresKeepTheirJointsInsideTheirOwnCopy) {
    Template& t = layout("test_layouts/figures", R"({"block": "figures/ragdoll", "position": [0, 0.82, 0],
        "countX": 2, "step": [2, 0, 0]})");
    ASSERT_EQ(t.root().transform().childCount(), 2u);
    for (Entity* figure : t.root().transform().children()) {
        auto joints = figure->getAllInChildren<CharacterJoint>(true);
        ASSERT_FALSE(joints.empty());
        for (CharacterJoint* j : joints) {
            // A joint without a partner also fails. The partner may be the figure's root or
            // anything below it; a joint left pointing at the prototype or at the other copy is
            // neither.
            Entity* partner = j->connectedBody ? &j->connectedBody->entity() : nullptr;
            EXPECT_TRUE(partner && (partner == figure || partner->transform().isChildOf(*figure)))
                << j->entity().name() << " is joined to its own figure";
        }
    }
}

TEST_F(MapLayouts, ProblemsNameTheTemplateAndPieceAndASecondExpansionAddsNothing) {
    // A library of its own: a dangling block reference must not reach the shared one.
    TemplateLibrary local;
    ASSERT_TRUE(local
                    .loadText("test_layouts/bad", R"({"components": [{"type": "MapLayout", "pieces": [
        {"block": "blocks/nothing"}, {"block": "blocks/stone_cube", "countY": 0},
        {"block": "blocks/stone_cube"}]}]})",
                              "bad.json")
                    .empty());
    Template& t = *local.find("test_layouts/bad");
    // Only the template under test lives in the local library; its block names are looked up in
    // the global one, where stone_cube exists.
    errors = MapLayout::expand(t, TemplateLibrary::global());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "test_layouts/bad: MapLayout.pieces[0].block: unknown template \"blocks/nothing\"");
    EXPECT_EQ(errors[1],
              "test_layouts/bad: MapLayout.pieces[1]: countX, countY and countZ must be 1 or more");
    // Bad pieces are dropped one by one, so the third piece still yields its block.
    EXPECT_EQ(t.root().transform().childCount(), 1u);
    // The second call is silent as well: the two bad pieces are not reported again.
    EXPECT_TRUE(MapLayout::expand(t, TemplateLibrary::global()).empty());
    EXPECT_EQ(t.root().transform().childCount(), 1u);
}

TEST_F(MapLayouts, PiecesTooLargeToCountFailTheBlockCap) {
    // 46341 squared passes INT_MAX: counted in int it wrapped below the cap and allocated without end.
    const char* cases[] = {R"("countX": 46341, "countY": 46341)",
                           R"("countX": 2147483647, "countY": 2147483647, "countZ": 2147483647)"};
    // 46341 x 46341 is 2147488281, just above 2147483647. The second case multiplies to about 2 to
    // the power of 93, which overflows 64 bits too, so a wider integer alone would not catch it.
    // Each case gets a template name of its own.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i]);
        Template& t = layout("test_layouts/huge" + std::to_string(i),
                             std::string(R"({"block": "blocks/stone_cube", )") + cases[i] + "}");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("more than"), std::string::npos) << errors[0];
        // A refused piece is not built in part: the cap takes effect before the first block is
        // added.
        EXPECT_EQ(t.root().transform().childCount(), 0u);
    }
}

TEST_F(MapLayouts, ShippedMapsHaveNoOverlappingOrFloatingBlocks) {
    for (const MapPackSO& pack : MapCatalogue::global().packs())
        for (const TemplateRef& ref : pack.maps) {
            SCOPED_TRACE(ref.name);
            // Each piece is kept twice. Shrunk by 0.01 per side, it may share a face with a
            // neighbour without overlapping; grown by 0.03 per side, it still touches a neighbour
            // across a small gap. The three lists share their indices.
            std::vector<Box> shrunk, grown;
            std::vector<std::string> names;
            for (Entity* c : ref.get()->root().transform().children()) {
                Box s, g;
                // Pieces without a box or cylinder collider take no part. The second call cannot
                // fail, since it looks at the same entity.
                if (!boxOf(*c, -0.01f, s)) continue;
                boxOf(*c, 0.03f, g);
                if (c->transform().childCount() > 0) {
                    // A figure's box is its torso; its legs reach down to what it stands on.
                    g.centre.y -= 0.45f;
                    // Lowering the centre and raising the half height by the same 0.45 keeps the
                    // top in place and moves the bottom down by 0.9. Only the grown box changes,
                    // so overlap is still judged by the torso.
                    g.half.y += 0.45f;
                }
                shrunk.push_back(s);
                grown.push_back(g);
                names.push_back(c->name() + " at " + toString(c->transform().localPosition()));
            }
            // Needed before front() below, and it also fails a map in which no piece has a usable
            // collider.
            ASSERT_FALSE(shrunk.empty());
            int overlaps = 0, floating = 0;
            for (size_t i = 0; i < shrunk.size(); ++i) {
                // The ground is at y 0. The grown box already reaches 0.03 lower, so an upright
                // block whose bottom is below 0.08 counts as standing on it.
                bool touches = lowest(grown[i]) < 0.05f;
                for (size_t j = 0; j < shrunk.size(); ++j) {
                    if (i == j) continue;
                    // Testing j > i counts each pair once. The first three overlaps are named and
                    // the rest only counted, which keeps the output short while the total still
                    // fails the test.
                    if (j > i && overlap(shrunk[i], shrunk[j]) && ++overlaps <= 3)
                        ADD_FAILURE() << names[i] << " overlaps " << names[j];
                    touches = touches || overlap(grown[i], grown[j]);
                }
                if (!touches && ++floating <= 3) ADD_FAILURE() << names[i] << " touches nothing";
            }
            EXPECT_EQ(overlaps, 0);
            EXPECT_EQ(floating, 0);
            // Looks at the first block alone. Its box is shrunk by 0.01, so an upright block may
            // sink about 0.06 before this fails.
            EXPECT_GE(lowest(shrunk.front()), -0.05f) << "maps stand on the ground, not in it";
        }
}

} // namespace
} // namespace destruct::test
