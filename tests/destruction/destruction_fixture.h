// Fixture for destruction tests: a scene with the settings record at normal speed and small block templates.
#pragma once

#include "destruction/debrie_set.h"
#include "destruction/destructer.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/plane_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "settings/scenesettings.h"
#include "support/scene_test_context.h"

namespace destruct::test {

class DestructionTest : public SceneTestContext {
  protected:
    DestructionTest();
    ~DestructionTest() override;

    scenesettings& ss() { return *settings_; }
    /// A static floor whose top is at `height`, tagged "Finish".
    Entity* floor(float height = 0);
    /// A 1 m block with a body, a box collider and a Destructer of `joinType`, made of `material`.
    Destructer* block(Vec3 pos, int joinType = 0, const std::string& material = "Stone",
                      Entity* parent = nullptr);
    /// A fragment-like entity (tagged "Debries", a collider, no body yet) to attach a DebrieSet to.
    Entity* piece(Vec3 pos, float size = 0.5f);
    /// A fragment set of two 0.5 m pieces side by side, registered as "test/two_pieces".
    const Template& twoPieces();

  private:
    std::unique_ptr<PrefStore> store_;
    scenesettings* settings_ = nullptr;
};

} // namespace destruct::test
