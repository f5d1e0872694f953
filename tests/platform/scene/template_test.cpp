// Templates: JSON loading with named errors, cloning with reference remapping, activation in the clone.
#include "support/scene_test_context.h"

#include "platform/scene/entity.h"

#include <gmock/gmock.h>

namespace destruct::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Loads templates from JSON text, clones them into a scene and checks what the copies hold and
// which errors bad text produces. This tower is the shared sample: its root recorder points at the
// child by name and the child points back with an empty path, so a clone has references to remap
// in both directions. Successful loads go on to instantiate, which copies the prototype tree and
// activates the copy. Failing loads return a list of messages and leave no template to find.
const char* kTower = R"({
  "name": "Tower", "tag": "wall",
  "components": [{"type": "Recorder", "label": "root", "target": "top", "buddy": "top", "numbers": [1, 2.5]}],
  "children": [
    {"name": "top", "position": [0, 2, 0], "layer": 3,
     "components": [{"type": "Recorder", "label": "top", "target": ""}]}
  ]
})";

using Templates = SceneTestContext;

TEST_F(Templates, CloneRemapsInternalReferencesAndActivatesDuringTheClone) {
    Template& t = templateFrom("test/tower", kTower);
    // Activation is already logged when instantiate returns, the root's before the child's, with
    // no frame run in between.
    Entity* a = scene().instantiate(t, {5, 0, 0}, Quat::euler(0, 90, 0));
    EXPECT_THAT(Recorder::log(), ElementsAre("root:awake", "root:enable", "top:awake", "top:enable"));

    auto* rootRec = a->get<Recorder>();
    Entity* top = a->find("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(rootRec->target.get(), top) << "reference into the tree points at the copy";
    EXPECT_EQ(rootRec->buddy.get(), top->get<Recorder>());
    EXPECT_EQ(top->get<Recorder>()->target.get(), a) << "\"\" is the template root";
    EXPECT_EQ(rootRec->numbers, (std::vector<float>{1, 2.5f}));
    EXPECT_EQ(a->tag(), "wall");
    EXPECT_EQ(top->layer(), 3);
    Vec3 p = top->transform().position();
    // The child's offset (0, 2, 0) lies on the yaw axis, so the 90 degree turn leaves it alone and
    // the world position is (5, 2, 0).
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);

    Entity* b = scene().instantiate(t, {}, Quat{});
    EXPECT_NE(b->get<Recorder>()->target.get(), top) << "each clone refers to its own copy";
    EXPECT_FALSE(t.root().get<Recorder>()->awakened()) << "the prototype never becomes live";
}

TEST_F(Templates, ChangingATemplateChangesLaterClones) {
    Template& t = templateFrom("test/tower2", kTower);
    // Edits the prototype's component directly; clones copy its present values rather than reading
    // the JSON again.
    t.root().get<Recorder>()->label = "changed";
    Entity* a = scene().instantiate(t, {}, Quat{});
    EXPECT_EQ(a->get<Recorder>()->label, "changed");
}

TEST_F(Templates, CloneUnderAParentKeepsTheGivenWorldPose) {
    Template& t = templateFrom("test/tower3", kTower);
    Entity* parent = entity("parent", {0, 10, 0});
    // The position passed in is a world position even with a parent: under a parent at height 10,
    // world height 1 becomes local 1 - 10 = -9.
    Entity* a = scene().instantiate(t, {1, 1, 1}, Quat{}, parent);
    EXPECT_EQ(a->transform().parent(), parent);
    EXPECT_NEAR(a->transform().position().y, 1, 1e-5);
    EXPECT_NEAR(a->transform().localPosition().y, -9, 1e-5);
}

// The message is compared in full with the first error reported, so any change of wording in the
// loader has to be repeated here.
struct BadAsset {
    const char* json;
    const char* message;
};

TEST_F(Templates, LoadErrorsNameTheFileTheEntityAndTheField) {
    // The text before the last colon locates the error: file, then entity, with <root> for an
    // unnamed root, then component and field. An unknown component is given by its index, since it
    // has no usable type. The three Terrain values share one message though they fail differently:
    // 6.5e68 and 3000000000 exceed a 32-bit int's 2147483647, and 2.5 has a fraction.
    const BadAsset cases[] = {
        {R"({"components":[{"type":"NoSuchThing"}]})",
         "bad.json: <root>.components[0]: unknown component \"NoSuchThing\""},
        {R"({"children":[{"name":"a","components":[{"type":"Recorder","lable":"x"}]}]})",
         "bad.json: a:Recorder.lable: unknown field"},
        {R"({"components":[{"type":"Recorder","label":5}]})",
         "bad.json: <root>:Recorder.label: expected a string"},
        {R"({"components":[{"type":"Recorder","numbers":[1,"x"]}]})",
         "bad.json: <root>:Recorder.numbers[1]: expected a number"},
        {R"({"components":[{"type":"Recorder","target":"nowhere"}]})",
         "bad.json: <root>:Recorder.target: refers to no entity \"nowhere\""},
        {R"({"components":[{"type":"Terrain","heightmapResolution":6.5e68}]})",
         "bad.json: <root>:Terrain.heightmapResolution: expected a whole number"},
        {R"({"components":[{"type":"Terrain","heightmapResolution":3000000000}]})",
         "bad.json: <root>:Terrain.heightmapResolution: expected a whole number"},
        {R"({"components":[{"type":"Terrain","heightmapResolution":2.5}]})",
         "bad.json: <root>:Terrain.heightmapResolution: expected a whole number"},
        {R"({"position":[1,2]})", "bad.json: <root>.position: expected [x, y, z]"},
        {R"({"colour":1})", "bad.json: <root>.colour: unknown entity field"},
        {R"({not json)", "bad.json: not valid JSON"},
    };
    for (auto& c : cases) {
        auto errors = TemplateLibrary::global().loadText("test/bad", c.json, "bad.json");
        // This has to be an ASSERT, because front() on an empty list is undefined.
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_EQ(errors.front(), c.message) << c.json;
        EXPECT_EQ(TemplateLibrary::global().find("test/bad"), nullptr);
    }
}

TEST_F(Templates, UnknownTemplateReferencesAreReported) {
    // A library of its own, so templates loaded by other tests cannot supply the missing "b".
    TemplateLibrary lib;
    // Loading accepts a reference to a template not loaded yet, which lets files come in any
    // order. Missing ones are only reported by checkReferences, and the same check passes once "b"
    // is there.
    EXPECT_TRUE(lib.loadText("a", R"({"components":[{"type":"Recorder","spawn":"b"}]})", "a.json").empty());
    auto errors = lib.checkReferences();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("unknown template \"b\""));
    EXPECT_TRUE(lib.loadText("b", R"({})", "b.json").empty());
    EXPECT_TRUE(lib.checkReferences().empty());
}

TEST(TemplateDepth, NestingPastTheLimitIsALoadErrorNotACrash) {
    // 20,000 levels overflowed the stack while building the entities.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += R"({"children": [)";
    text += "{}";
    for (int i = 0; i < 20000; ++i)
        text += "]}";
    TemplateLibrary local;
    auto errors = local.loadText("test/deep", text, "deep.json");
    // One error for the whole text, not one for each level beyond the limit.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("deep.json: "));
    EXPECT_THAT(errors[0], HasSubstr("nested more than 100 levels deep"));
    EXPECT_FALSE(local.find("test/deep"));
    std::string fine;
    // Tests the boundary: 100 wrappers around the innermost object put it exactly 100 levels below
    // the root, which must still load.
    for (int i = 0; i < 100; ++i)
        fine += R"({"children": [)";
    fine += "{}";
    for (int i = 0; i < 100; ++i)
        fine += "]}";
    EXPECT_TRUE(local.loadText("test/fine", fine, "fine.json").empty());
}

} // namespace
} // namespace destruct::test
