// Offer: what the world bounds do with each kind of object that falls into them.
#include "destruction/offer.h"

#include "explosions/explosions_fixture.h"
#include "platform/physics/character_joint.h"

namespace destruct::test {
namespace {

/// Stands in for the editor's placement behaviour, which the bounds know only by name.
class Placable : public Component {
    DESTRUCT_COMPONENT(Placable)
};

// Places the bounds at y = -30 before a test adds its objects. The bodies appear at y = -20,
// already inside, and a test then runs two frames before it looks at what is left.
class OfferTest : public ExplosionsTest {
  protected:
    OfferTest() {
        pace(0.02f, 0.02);
        scene().instantiate(shipped("world/bounds"), {0, -30, 0}, {});
    }
    /// A gravity-free body inside the bounds, under `parent` if given.
    Entity* fallen(const std::string& name, Entity* parent = nullptr) {
        Entity* e = entity(name, {0, -20, 0}, parent);
        // Sets the world position again, so that a parent placed elsewhere doesn't shift the body
        // out of the bounds.
        e->transform().setPosition({0, -20, 0});
        e->add<SphereCollider>()->radius = 0.3f;
        e->add<Rigidbody>()->useGravity = false;
        return e;
    }
};

TEST_F(OfferTest, ThePlayerIsPutBackAtTheStart) {
    Entity* player = fallen("Rig");
    player->setTag("Player");
    player->get<Rigidbody>()->isKinematic = true;
    frames(2);
    EXPECT_EQ(player->transform().position(), Offer::kPlayerReturn);
}

TEST_F(OfferTest, FragmentsGoAtOnceAndLeaveTheBudget) {
    Entity* piece = fallen("Piece");
    piece->setTag("Debries");
    piece->add<DebrieSet>();
    // Stays usable after the frames, when the raw pointer may refer to a removed entity.
    Ref<Entity> e = piece;
    EXPECT_EQ(ss().debrisList.size(), 1u);
    frames(2);
    EXPECT_FALSE(e);
    EXPECT_TRUE(ss().debrisList.empty());
}

TEST_F(OfferTest, ALimbTakesBackWhatHangsUnderItsExplosionSpawn) {
    Entity* spawn = entity("Spawn");
    spawn->setTag("Explosion");
    Ref<Entity> figure = fallen("Figure", spawn);
    Entity* limb = fallen("Limb", figure.get());
    // Moved 1 m aside, which keeps the two spheres of radius 0.3 from overlapping.
    limb->transform().setPosition({1, -20, 0});
    // The character joint is what makes this body a limb; the search upwards from it then passes
    // the figure and reaches the tagged spawn.
    limb->add<CharacterJoint>()->connectedBody = figure->get<Rigidbody>();
    Ref<Entity> keep = spawn;
    frames(2);
    EXPECT_FALSE(figure);
    // The figure below the spawn goes, but the spawn itself must remain.
    EXPECT_TRUE(keep);
}

TEST_F(OfferTest, SparesPreviewsRagdollRootsAndLimbsWithoutASpawn) {
    Ref<Entity> preview = fallen("Preview");
    preview->add<Placable>();
    Ref<Entity> root = fallen("Figure");
    Ref<Entity> limb = fallen("Limb", root.get());
    limb->transform().setPosition({1, -20, 0});
    // The same jointed pair as in the test above, but with no "Explosion" entity over it, so
    // neither body is taken.
    limb->add<CharacterJoint>()->connectedBody = root->get<Rigidbody>();
    // Serves as the control: its removal shows that the bounds were active while the others were
    // spared.
    Ref<Entity> rock = fallen("Rock");
    rock->transform().setPosition({3, -20, 0});
    frames(2);
    EXPECT_TRUE(preview);
    EXPECT_TRUE(root);
    EXPECT_TRUE(limb);
    EXPECT_FALSE(rock) << "anything else is removed";
}

} // namespace
} // namespace destruct::test
