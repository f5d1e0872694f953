// Fixture for the map flow: a small scene with the settings record, two environments, the rig with its
// Mapper and launcher, the interface entities it swaps, and two packs of small test maps.
#pragma once

#include "explosions/terrain_controller.h"
#include "maps/mapper.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text.h"
#include "support/scene_test_context.h"

#include <memory>
#include <string>

namespace destruct::test {

class MapFlowTest : public SceneTestContext {
  protected:
    /// The stored physics quality, so that the three qualities (1, stored, absent 0.8) differ.
    static constexpr float kStoredQuality = 0.6f;
    static constexpr float kGroundHeight = 0.5f;

    static void SetUpTestSuite();
    MapFlowTest();
    ~MapFlowTest() override;

    /// Builds the scene as the game does: everything exists before any activation step.
    void build();
    /// The start frame, then the 0.5 s of real time until the first map stands.
    void startPlaying();

    Mapper& mapper() { return *mapper_; }
    PrefStore& prefs() { return *store_; }
    Entity* spawnTagged(const std::string& tag);
    /// Breaks the first block of the map in play into debris, which stays under the map root.
    void breakABlock();
    int blocksOf(Entity* map) const;
    float groundSample() const;
    void raiseGround(float to);

    Entity* rig = nullptr;
    Entity* groundA = nullptr; ///< environment 0, with a height snapshot
    Entity* groundB = nullptr; ///< environment 1, a terrain without one
    Entity *menubat = nullptr, *guncontrols = nullptr, *playercontrols = nullptr, *mapUI = nullptr,
           *previewCam = nullptr, *backBut = nullptr, *internetCheck = nullptr;
    Text* mapT = nullptr;
    Dropdown* environments = nullptr;

  private:
    std::unique_ptr<PrefStore> store_;
    Mapper* mapper_ = nullptr;
};

} // namespace destruct::test
