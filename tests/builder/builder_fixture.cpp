// Test fixture: the assembled game scene with the level editor entered, and helpers to aim and place.
#include "builder/builder_fixture.h"

#include "support/run_game.h"
#include "support/test_paths.h"

#include "game/content.h"
#include "game/game_scene.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"
#include "settings/scenesettings.h"

namespace destruct::test {

void EditorScene::SetUpTestSuite() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (auto& e : loadContent(sourcePath("/assets")))
        ADD_FAILURE() << e;
}

EditorScene::EditorScene() : store(PrefStore::open(makeTempDir())) {
    PrefStore::setCurrent(store.get());
    scenesettings::FDT = 0.9f;
    buildGameScene(scene());
}

EditorScene::~EditorScene() {
    PrefStore::setCurrent(nullptr);
}

void EditorScene::enterBuildMode() {
    frames(40);
    b().BuildStart();
    // At full speed the preview's overlap check settles within a few frames (slow motion takes longer).
    scenesettings::SS->SetSpeed(1);
    finishLoading();
}

void EditorScene::aimFloor(float x, float z) {
    b().AimAt(x, kPlateTop, z, 0, 1, 0);
    frames(2);
}

void EditorScene::placeAt(float x, float z) {
    aimFloor(x, z);
    frames(20);
    b().SpawnBox();
    frames(1);
}

int EditorScene::count(const char* tag) const {
    int n = 0;
    for (Entity* e : const_cast<EditorScene*>(this)->scene().findWithTag(tag))
        n += e->destroying() ? 0 : 1;
    return n;
}

void EditorScene::finishLoading(int limit) {
    for (int i = 0; i < limit && b().isLoading; ++i)
        frames(1);
    frames(2);
}

std::string EditorScene::status() const {
    return Builder::B->loaderT ? Builder::B->loaderT->text : "";
}

} // namespace destruct::test
