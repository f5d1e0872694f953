// Destruction fixture implementation.
#include "destruction/destruction_fixture.h"

#include "settings/pref_keys.h"

#include "platform/core/random.h"
#include "platform/render/mesh_filter.h"
#include "support/run_game.h"

namespace destruct::test {

// Sets up what the tests share, in order: a store in a fresh temporary directory, made current
// through a plain pointer while store_ keeps ownership, then a fixed random seed so that drawn
// strengths repeat from run to run, and last the settings record at speed 1.
DestructionTest::DestructionTest() {
    store_ = PrefStore::open(makeTempDir());
    PrefStore::setCurrent(store_.get());
    // The time scale is the test's own: an explosion must not ease it into slow motion.
    store_->setString(prefkey::kNoImpactSlowMo, "");
    Random::global().seed(1234);
    // Class-wide values outlive scenes: the physics quality a test before this one chose would set the step.
    scenesettings::FDT = 0.9f;
    settings_ = entity("Settings")->add<scenesettings>();
    settings_->forceTimeChange = true;
    settings_->SetSpeed(1);
}

// Clears the current store before store_ is freed. Members go before the base class does, so the
// base's teardown meets a null pointer and not a dangling one.
DestructionTest::~DestructionTest() {
    PrefStore::setCurrent(nullptr);
}

// The floor gets no Rigidbody, so contacts with it carry a null body.
Entity* DestructionTest::floor(float height) {
    Entity* e = entity("Ground", {0, height, 0});
    e->setTag("Finish");
    e->add<PlaneCollider>();
    return e;
}

// The position is set again after parenting so that pos holds whatever the parent. Renderer,
// collider and body come before the Destructer, which can then find them; joinType is written only
// after the add.
Destructer* DestructionTest::block(Vec3 pos, int joinType, const std::string& material, Entity* parent) {
    Entity* e = entity("Block", pos, parent);
    e->transform().setPosition(pos);
    e->add<MeshFilter>()->mesh = "cube";
    e->add<MeshRenderer>()->materialName = material;
    e->add<BoxCollider>();
    e->add<Rigidbody>();
    auto* d = e->add<Destructer>();
    d->joinType = joinType;
    return d;
}

// The body is left out because adding a DebrieSet is what supplies it, with the mass for the
// current level.
Entity* DestructionTest::piece(Vec3 pos, float size) {
    Entity* e = entity("Piece", pos);
    e->setTag("Debries");
    e->transform().setLocalScale({size, size, size});
    e->add<MeshFilter>()->mesh = "cube";
    e->add<MeshRenderer>();
    e->add<BoxCollider>();
    return e;
}

const Template& DestructionTest::twoPieces() {
    // The library is global and outlives a test, so a set registered earlier is reused. The pieces
    // span x from -0.5 to 0 and from 0 to 0.5, together filling a 1 m block.
    if (const Template* t = TemplateLibrary::global().find("test/two_pieces")) return *t;
    return templateFrom("test/two_pieces", R"({"children": [
      {"name": "a", "tag": "Debries", "position": [-0.25, 0, 0], "scale": [0.5, 1, 1],
       "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer"}, {"type": "BoxCollider"}]},
      {"name": "b", "tag": "Debries", "position": [0.25, 0, 0], "scale": [0.5, 1, 1],
       "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer"}, {"type": "BoxCollider"}]}
    ]})");
}

} // namespace destruct::test
