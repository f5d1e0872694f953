// Shared materials, per-object copies and their names, and material rebinding through fields.
#include "support/scene_test_context.h"

#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

using MeshRenderers = SceneTestContext;

// Gives MeshRenderers a material by name, by pointer or from a template, and checks which Material
// object they end up using. sharedMaterial() returns what is bound at the moment, while material()
// first replaces a shared binding with a private copy. The order of calls therefore matters: after
// material(), sharedMaterial() returns the copy too.
TEST_F(MeshRenderers, SharedMaterialComesFromTheLibraryByName) {
    auto* r = entity("block")->add<MeshRenderer>();
    r->materialName = "Glass";
    EXPECT_EQ(r->sharedMaterial(), MaterialLibrary::global().find("Glass"));
    EXPECT_EQ(r->sharedMaterial()->kind, MaterialKind::Glass);

    // Writing the field is enough to rebind: the next sharedMaterial() call goes by the new name.
    r->materialName = "NoSuchMaterial";
    EXPECT_EQ(r->sharedMaterial()->name, "Default") << "unknown names draw with the default material";
}

TEST_F(MeshRenderers, MaterialMakesOnePerObjectCopyNamedAfterItsSource) {
    auto glass = MaterialLibrary::global().find("Glass");
    auto* a = entity("a")->add<MeshRenderer>();
    auto* b = entity("b")->add<MeshRenderer>();
    a->setSharedMaterial(glass);
    b->setSharedMaterial(glass);

    auto own = a->material();
    EXPECT_EQ(own->name, "Glass (Instance)");
    EXPECT_EQ(a->material(), own) << "a second call returns the same copy";
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(a->materialName, "Glass (Instance)");
    // Edits only the copy; the original lives in the global library, where a change would reach
    // every other user.
    own->color = {1, 0, 0, 1};
    EXPECT_EQ(glass->name, "Glass");
    EXPECT_NE(glass->color, own->color) << "editing the copy leaves the shared material alone";
    EXPECT_EQ(b->sharedMaterial(), glass);

    // A fragment handed the block's copy makes its own copy of that copy.
    b->setSharedMaterial(a->sharedMaterial());
    // material() copies whatever is bound, even another renderer's copy, and adds the suffix
    // again.
    EXPECT_EQ(b->material()->name, "Glass (Instance) (Instance)");
    EXPECT_EQ(b->material()->color, own->color) << "the copy starts from its source's values";
}

TEST_F(MeshRenderers, SettingASharedMaterialAfterACopyReplacesTheCopy) {
    auto* r = entity("a")->add<MeshRenderer>();
    // Holding the old copy keeps its address in use, so the final comparison cannot match by
    // chance.
    auto own = r->material();
    auto stone = MaterialLibrary::global().find("Stone");
    r->setSharedMaterial(stone);
    EXPECT_EQ(r->sharedMaterial(), stone);
    EXPECT_EQ(r->material()->name, "Stone (Instance)") << "a new copy of the new shared material";
    EXPECT_NE(r->material(), own);
}

TEST_F(MeshRenderers, TemplateClonesBindTheNamedMaterial) {
    Template& t = templateFrom("test/glass_block", R"({"name": "Block", "components": [
        {"type": "MeshFilter", "mesh": "cube"},
        {"type": "MeshRenderer", "material": "Glass", "castShadows": false}]})");
    // The clone gets its material from the "material" name in the JSON, with no setSharedMaterial
    // call.
    Entity* e = scene().instantiate(t, {}, Quat{});
    auto* r = e->get<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial()->name, "Glass");
    EXPECT_FALSE(r->castShadows);
}

} // namespace
} // namespace destruct::test
