// The editor's slot loads against the rest of the game: one load at a time, Back and Play while a load
// runs, the restart of a played editor map, the map's environment and the pause menu's Maps.
#include "builder/builder_fixture.h"

#include "builder/buildpref.h"
#include "destruction/destructer.h"
#include "maps/mapper.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "ui/pause_menu.h"

namespace destruct::test {
namespace {

/// n cubes on the plate, apart from one another.
std::string spacedCubes(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        maptext::appendRecord(text, {0, 0, float(i % 10) * 2 - 9, 11, float(i / 10) * 2 - 9, 0, 0, 0, 1});
    return text;
}

class EditorFlow : public EditorScene {
  protected:
    int editorObjects() { return int(scene().findAll<Buildpref>().size()); }
    int playBlocks() { return int(scene().findAll<Destructer>().size()); }
    size_t storedRecords(const std::string& key) { return maptext::countRecords(store->getString(key)); }
    /// Slot 0 holds n cubes; its load has begun and built its first records.
    void loadSlotWith(int n) {
        store->setString("Map0", spacedCubes(n) + "%0/98");
        b().curMap = 0;
        b().LoadMap();
        frames(2);
        ASSERT_TRUE(b().isLoading);
    }
};

TEST_F(EditorFlow, LoadPressedDuringALoadBuildsTheSlotOnce) {
    enterBuildMode();
    loadSlotWith(100);
    b().LoadMap();
    finishLoading();
    EXPECT_EQ(count("wall"), 100);
    EXPECT_EQ(b().objCounter, 100);
    b().startRoutine(b().Save(0));
    EXPECT_EQ(storedRecords("Map0"), 100u);
    // A slot switch in the middle of a load starts the other slot on an empty stage as well.
    store->setString("Map1", spacedCubes(3) + "%0/98");
    b().LoadMap();
    frames(2);
    b().MapChangeWant(true);
    finishLoading();
    EXPECT_EQ(count("wall"), 3);
}

TEST_F(EditorFlow, BackDuringASlotLoadLeavesNoEditorBlocksBehind) {
    enterBuildMode();
    loadSlotWith(100);
    b().Back(false);
    frames(30);
    EXPECT_FALSE(b().isLoading);
    EXPECT_EQ(editorObjects(), 0) << "the map viewer shows no editor blocks";
    EXPECT_FALSE(b().loaderT->entity().transform().parent()->activeSelf());
    Mapper::M->Play();
    frames(30);
    EXPECT_EQ(editorObjects(), 0) << "nor does the next map";
}

TEST_F(EditorFlow, PlayDuringASlotLoadPlaysTheWholeMap) {
    enterBuildMode();
    loadSlotWith(100);
    b().Play();
    frames(30);
    EXPECT_EQ(editorObjects(), 0);
    EXPECT_EQ(playBlocks(), 100);
    EXPECT_EQ(storedRecords("Map-1"), 100u);
}

// A second restart, in the same frame or while the first is still rebuilding, restarts once more.
TEST_F(EditorFlow, RestartPressedAgainRebuildsThePlayedMapOnce) {
    enterBuildMode();
    loadSlotWith(20);
    finishLoading();
    b().Play();
    frames(2);
    ASSERT_EQ(playBlocks(), 20);
    for (double later : {0.0, 0.1, 0.25, 0.44}) {
        SCOPED_TRACE(later);
        Mapper::M->RestartCurrentMap();
        simulateReal(later);
        Mapper::M->RestartCurrentMap();
        simulateReal(1.0);
        EXPECT_EQ(playBlocks(), 20);
        EXPECT_EQ(count("wall"), 20);
        EXPECT_EQ(editorObjects(), 0);
        EXPECT_EQ(storedRecords("Map-1"), 20u) << "the play slot keeps the layout";
    }
}

TEST_F(EditorFlow, AMapSavedOnTheMoonSavesAndPlaysOnTheMoon) {
    enterBuildMode();
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    store->setString("Map4", "0/0/0/110/0/0/0/0/100|%4/16");
    b().curMap = 4;
    b().LoadMap();
    finishLoading();
    ASSERT_EQ(Mapper::M->lastTer, 4);
    b().SaveMap();
    EXPECT_EQ(store->getString("Map4"), "0/0/0/110/0/0/0/0/100|%4/16");
    b().Play();
    frames(2);
    EXPECT_EQ(store->getString("Map-1"), "0/0/0/110/0/0/0/0/100|%4/16");
    EXPECT_EQ(Mapper::M->getCurrentTerrainID(), 4) << "the map is played where it was built";
    Mapper::M->RestartCurrentMap();
    simulateReal(1.0);
    EXPECT_EQ(Mapper::M->lastTer, 4);
    EXPECT_NEAR(world.gravity().y, -1.6f, 1e-4);
    EXPECT_EQ(playBlocks(), 1);
}

TEST_F(EditorFlow, MapsInThePauseMenuAsksBeforeDroppingUnsavedBlocks) {
    enterBuildMode();
    placeAt(0, 0);
    PauseMenu::PM->Maps();
    frames(20);
    EXPECT_EQ(count("wall"), 1) << "the unsaved block stays while the question is open";
    EXPECT_TRUE(b().notSavedMaps->activeInHierarchy());
    b().DismissDialogs();
    EXPECT_FALSE(b().notSavedMaps->activeInHierarchy());
    EXPECT_EQ(count("wall"), 1);
    PauseMenu::PM->Maps();
    b().GoBuildStart(); // the dialog's confirm: editing starts again from the map last played
    finishLoading();
    EXPECT_FALSE(b().notSavedMaps->activeInHierarchy());
    EXPECT_EQ(count("wall"), 0);
    EXPECT_TRUE(b().enabled());
    // With nothing unsaved the menu's Maps goes straight back to editing.
    b().SaveMap();
    PauseMenu::PM->Maps();
    finishLoading();
    EXPECT_FALSE(b().notSavedMaps->activeInHierarchy());
    EXPECT_TRUE(b().enabled());
}

} // namespace
} // namespace destruct::test
