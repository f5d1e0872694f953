// The map flow through the frame loop: the first build, the viewer with back and play, paging, the
// environment switch, restart, editing, gravity and the physics quality held while a map is built.
#include "maps/map_flow_fixture.h"

#include "platform/physics/physics_world.h"
#include "platform/render/material_library.h"
#include "platform/render/render_world.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"

#include <cmath>

namespace destruct::test {
namespace {

using MapFlow = MapFlowTest;

// Compares each axis within 0.0001. A failure names the axis but points at this helper, so a
// caller that loops needs a SCOPED_TRACE to show which round failed.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(MapFlow, TheFirstMapIsBuiltHalfASecondAfterTheStartWithQualityOneThenTheStoredQualityReturns) {
    // Stored before build(), so that the speed is already there when the scene starts and reads
    // it.
    prefs().setFloat(prefkey::kGameSpeed, 1);
    build();
    frames(1);
    EXPECT_FALSE(mapper().cmap);
    EXPECT_FALSE(previewCam->activeSelf());
    EXPECT_FALSE(internetCheck->activeSelf());
    // There is no pause menu to choose a speed yet: its placeholder must not replace the stored one.
    EXPECT_FLOAT_EQ(scenesettings::SS->rate, 1) << "the stored game speed applies at start";
    // The fallback of -1 cannot pass for the stored 1, so a key that was erased during startup
    // fails here as well as one that was overwritten.
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kGameSpeed, -1), 1);
    simulateReal(0.45);
    EXPECT_FALSE(mapper().cmap) << "still starting";
    simulateReal(0.1);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Tower");
    expectNear(mapper().cmap->transform().position(), {0, 10, 0});
    EXPECT_EQ(blocksOf(mapper().cmap.get()), 3);
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1);
    simulateReal(0.6);
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1) << "held while the map settles";
    simulateReal(0.2);
    EXPECT_FLOAT_EQ(scenesettings::FDT, kStoredQuality);
}

// Makes its own rig instead of calling build(), because the pose has to be in place before the
// Mapper is added. The two rounds cover a level rig and one that is pitched 20 and yawed 30
// degrees.
TEST_F(MapFlow, TheStartPoseIsTakenAsItStandsAndTheRigWaitsThereForTheFirstMap) {
    for (Vec3 euler : {Vec3{0, 0, 0}, Vec3{20, 30, 0}}) {
        SCOPED_TRACE(toString(euler));
        Quat rot = Quat::euler(euler);
        Entity* e = entity("Rig");
        e->transform().setPositionAndRotation({1, 15, -20}, rot);
        auto* m = e->add<Mapper>();
        frames(1);
        expectNear(m->stpos, {1, 15, -20});
        expectNear(e->transform().position(), {1, 15, -20});
        // The rig and its Mapper go, and a frame runs, before the next round adds another, so the
        // rounds do not share a rig.
        scene().destroy(e);
        frames(1);
    }
}

// Changes everything Back has to bring back (debris, ground heights, rig pose), opens the viewer,
// checks that it shows none of this, then returns. In the viewer lastmap holds the map in play and
// cmap the preview; after Back cmap is the kept map again.
TEST_F(MapFlow, ViewerAndBackResumeTheKeptMapWithItsDebrisHeightsAndPose) {
    build();
    startPlaying();
    Entity* kept = mapper().cmap.get();
    breakABlock();
    // Counted after the block broke, so the number includes what the break left under the map. The
    // same count after Back shows that the map was kept and not rebuilt.
    int pieces = static_cast<int>(kept->transform().childCount());
    // A Ref tests false once its entity is destroyed, which is how the later checks see that these
    // three are gone.
    Ref<Entity> rocket(spawnTagged("Rocket")), blast(spawnTagged("Explosion")), item(spawnTagged("cwall"));
    // A height other than kGroundHeight, so that the played ground and the starting ground can be
    // told apart in the samples below.
    raiseGround(0.7f);
    Vec3 playPos{3, 16, -25};
    Quat playRot = Quat::euler(0, 30, 0);
    rig->transform().setPositionAndRotation(playPos, playRot);

    mapper().MapViewer();
    EXPECT_TRUE(mapper().inuse);
    EXPECT_EQ(mapper().lastmap.get(), kept);
    // The kept map is switched off, not destroyed: its debris has to survive the time spent in the
    // viewer.
    EXPECT_FALSE(kept->activeSelf());
    ASSERT_TRUE(mapper().cmap);
    EXPECT_NE(mapper().cmap.get(), kept) << "the viewer shows a fresh preview";
    EXPECT_TRUE(mapUI->activeSelf());
    EXPECT_TRUE(previewCam->activeSelf());
    // The flags are joined with || inside EXPECT_FALSE, so one control that stays active is enough
    // to fail.
    EXPECT_FALSE(menubat->activeSelf() || guncontrols->activeSelf() || playercontrols->activeSelf());
    EXPECT_TRUE(backBut->activeSelf());
    EXPECT_EQ(mapT->text, "1/3");
    expectNear(rig->transform().position(), mapper().stpos);
    EXPECT_FLOAT_EQ(groundSample(), kGroundHeight) << "the viewer shows the starting heights";
    // The removals are checked after a frame has run, not straight after the call.
    frames(1);
    EXPECT_FALSE(rocket || blast || item) << "rockets, explosions and editor items are gone";

    // Taken before Back, which points cmap at the kept map and would leave no way to ask about the
    // preview.
    Ref<Entity> preview(mapper().cmap.get());
    mapper().Back();
    frames(1);
    EXPECT_FALSE(preview);
    EXPECT_EQ(mapper().cmap.get(), kept);
    EXPECT_TRUE(kept->activeInHierarchy());
    EXPECT_EQ(static_cast<int>(kept->transform().childCount()), pieces) << "the debris is still there";
    EXPECT_FALSE(mapper().inuse);
    EXPECT_FLOAT_EQ(groundSample(), 0.7f) << "the played heights are back";
    expectNear(rig->transform().position(), playPos);
    EXPECT_LT(angleBetween(rig->transform().rotation(), playRot), 0.01f);
    EXPECT_TRUE(menubat->activeSelf() && guncontrols->activeSelf() && playercontrols->activeSelf());
    EXPECT_FALSE(mapUI->activeSelf() || previewCam->activeSelf());
}

// The other way out of the viewer: where Back drops the preview and resumes the kept map, Play
// drops the kept map with its fragments and makes the preview the map in play.
TEST_F(MapFlow, ViewerAndPlayBuildTheEntryFreshAndClearTheDebris) {
    build();
    startPlaying();
    Ref<Entity> kept(mapper().cmap.get());
    breakABlock();
    // Guards the front() below, which must not be called on an empty list.
    ASSERT_FALSE(scenesettings::SS->debrisList.empty());
    Ref<Entity> fragment(scenesettings::SS->debrisList.front());
    raiseGround(0.7f);

    mapper().MapViewer();
    Ref<Entity> preview(mapper().cmap.get());
    mapper().Play();
    frames(1);
    EXPECT_FALSE(kept) << "the kept map is replaced";
    EXPECT_FALSE(fragment);
    EXPECT_TRUE(scenesettings::SS->debrisList.empty());
    ASSERT_TRUE(preview);
    // The same entity as before Play, so the preview itself is taken over and no further copy is
    // built.
    EXPECT_EQ(mapper().cmap.get(), preview.get());
    EXPECT_EQ(blocksOf(preview.get()), 3) << "a whole, fresh tower";
    EXPECT_FLOAT_EQ(groundSample(), kGroundHeight) << "the terrain stays as the viewer showed it";
    // Play starts the same hold as the first build: quality 1 now, and the stored quality once the
    // 0.8 s below have passed.
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1);
    simulateReal(0.8);
    EXPECT_FLOAT_EQ(scenesettings::FDT, kStoredQuality);
}

// One walk through both packs in which each row starts from the state the row before left, so the
// order of the rows matters. From map 0 of 3, paging back wraps to 2 and paging on returns to 0.
// The switch to pack 1 happens at map 1 and must still land on map 0.
TEST_F(MapFlow, PagingWrapsBothWaysAndPacksStartAtTheirFirstMap) {
    build();
    startPlaying();
    mapper().MapViewer();
    struct Step {
        int pack; // -1 pages instead of switching packs
        bool next;
        // Counted from 0 while the label counts from 1, so map 2 goes with "3/3".
        int expectMap;
        const char* text;
        const char* name;
    } steps[] = {{-1, false, 2, "3/3", "Pillar"}, {-1, true, 0, "1/3", "Tower"}, {-1, true, 1, "2/3", "Wall"},
                 {1, false, 0, "1/2", "Moon"},    {-1, true, 1, "2/2", "Bare"},  {-1, true, 0, "1/2", "Moon"},
                 {-1, false, 1, "2/2", "Bare"}};
    for (const Step& s : steps) {
        Ref<Entity> before(mapper().cmap.get());
        // A row with a pack number ignores its next flag; only the -1 rows page.
        if (s.pack >= 0)
            mapper().SwitchPack(s.pack);
        else
            mapper().MapSwitch(s.next);
        EXPECT_EQ(mapper().cmapnum, s.expectMap);
        EXPECT_EQ(mapT->text, s.text);
        ASSERT_TRUE(mapper().cmap);
        EXPECT_EQ(mapper().cmap->name(), s.name);
        frames(1);
        EXPECT_FALSE(before) << "the previous preview is removed";
    }
    EXPECT_TRUE(mapUI->activeSelf());
}

// Two environments are in play here: the one shown, which SetTerrainTo changes, and the one
// belonging to the map in play, which getCurrentTerrainID reports. Back returns to the second,
// while Play makes the shown one the map's own.
TEST_F(MapFlow, TheBackButtonStaysAndNamesTheKeptMapsEnvironmentWhenAnotherShows) {
    build();
    startPlaying();
    mapper().MapViewer();
    // Held by reference, so the checks below read the sky as it is after each switch and not a
    // copy from before.
    auto& sky = scene().system<RenderWorld>().settings.skybox;
    mapper().SetTerrainTo(1);
    EXPECT_TRUE(backBut->activeSelf());
    EXPECT_FALSE(groundA->activeSelf());
    EXPECT_TRUE(groundB->activeInHierarchy());
    EXPECT_EQ(sky, MaterialLibrary::global().find("Sky Dusk"));
    EXPECT_FALSE(mapper().tc) << "a terrain without a snapshot is left alone";
    mapper().SetTerrainTo(1);
    EXPECT_TRUE(groundB->activeInHierarchy()) << "re-applying the shown environment keeps it";
    mapper().SetTerrainTo(0);
    EXPECT_TRUE(backBut->activeSelf());
    EXPECT_EQ(sky, MaterialLibrary::global().find("Sky Day"));
    EXPECT_EQ(mapper().tc.get(), groundA->get<TerrainController>());
    mapper().SetTerrainTo(1);
    mapper().Back();
    EXPECT_TRUE(groundA->activeInHierarchy()) << "Back brings the kept map's environment back with it";
    EXPECT_EQ(mapper().getCurrentTerrainID(), 0);
    // Back has closed the viewer, so it is opened again to make the same choice and leave through
    // Play this time.
    mapper().MapViewer();

    mapper().SetTerrainTo(1);
    mapper().Play();
    EXPECT_EQ(mapper().getCurrentTerrainID(), 1) << "playing takes the shown environment";
}

// The choice is stored before build() and the test steps no frame of its own before checking, so
// the environment has to be in place by the time build() returns.
TEST_F(MapFlow, TheStoredEnvironmentIsShownFromTheActivationStep) {
    prefs().setInt(prefkey::kTerrainType, 1);
    build();
    EXPECT_EQ(environments->value(), 1);
    EXPECT_EQ(mapper().lastTer, 1);
    EXPECT_FALSE(groundA->activeSelf());
    EXPECT_TRUE(groundB->activeInHierarchy());
    // The shown environment is already 1 (lastTer) while the map's own stays 0, because nothing
    // has been played from the viewer yet.
    EXPECT_EQ(mapper().getCurrentTerrainID(), 0) << "the map in play takes it when played from the viewer";
}

// Restart replaces the instance: the old tower goes with its debris, and a whole one stands at the
// same place. Both cmap and lastmap must then refer to the new one.
TEST_F(MapFlow, RestartBuildsANewInstanceAndClearsRocketsExplosionsAndItems) {
    build();
    startPlaying();
    Ref<Entity> old(mapper().cmap.get());
    breakABlock();
    Ref<Entity> rocket(spawnTagged("Rocket")), blast(spawnTagged("Explosion")), item(spawnTagged("cwall"));
    mapper().RestartCurrentMap();
    // Checked before any frame runs, so the quality drops within the call itself and the new map
    // is built under it.
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1);
    frames(2);
    EXPECT_FALSE(old || rocket || blast || item);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Tower");
    EXPECT_EQ(blocksOf(mapper().cmap.get()), 3);
    expectNear(mapper().cmap->transform().position(), {0, 10, 0});
    EXPECT_EQ(mapper().lastmap.get(), mapper().cmap.get());
    EXPECT_TRUE(scenesettings::SS->debrisList.empty());
    simulateReal(0.8);
    EXPECT_FLOAT_EQ(scenesettings::FDT, kStoredQuality);

    // Restarts the map that a restart made, which fails if the first restart left the mapper
    // holding on to the old instance.
    Ref<Entity> second(mapper().cmap.get());
    mapper().RestartCurrentMap();
    frames(2);
    EXPECT_FALSE(second) << "a restarted map restarts again";
    EXPECT_TRUE(mapper().cmap);
}

// Gravity belongs to the physics world, not to the map, so it lasts until another map sets it.
// Tower leaves the default of -9.81, Moon sets -1.635 (a sixth of that), and Bare, which sets
// nothing, must keep Moon's value through both play and restart.
TEST_F(MapFlow, AMapWithoutMapInstanceKeepsTheGravityOfTheMapBefore) {
    build();
    startPlaying();
    auto& world = scene().system<PhysicsWorld>();
    EXPECT_FLOAT_EQ(world.gravity().y, -9.81f) << "a map with negative gravity leaves it";
    mapper().MapViewer();
    mapper().SwitchPack(1);
    // Already changed by the preview, before Play is pressed.
    EXPECT_NEAR(world.gravity().y, -1.635f, 1e-5f);
    mapper().Play();
    mapper().MapViewer();
    mapper().MapSwitch(true);
    // Stops here if paging landed elsewhere, since the gravity checks below mean something only
    // for the map that has no value of its own.
    ASSERT_EQ(mapper().cmap->name(), "Bare");
    mapper().Play();
    EXPECT_NEAR(world.gravity().y, -1.635f, 1e-5f);
    mapper().RestartCurrentMap();
    frames(2);
    EXPECT_NEAR(world.gravity().y, -1.635f, 1e-5f);
}

// The first build leaves a restore waiting. Pausing 0.3 s into the hold must apply the stored
// quality at once and drop that restore, so that a quality chosen afterwards is not overwritten.
TEST_F(MapFlow, PauseWithinTheHoldCancelsThePendingRestoreAndAppliesTheStoredQuality) {
    build();
    startPlaying();
    simulateReal(0.3);
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1);
    mapper().PausePress();
    EXPECT_FLOAT_EQ(scenesettings::FDT, kStoredQuality);
    // A third value, used as a marker: the restore, had it survived, would replace it during the
    // next second, which outlasts the hold.
    scenesettings::SS->SetPhysics(1.3f);
    simulateReal(1);
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1.3f) << "no restore fires later";

    // With the key gone, the second press has to move the quality from 1.3 to the default, which
    // shows that it was applied anew and not merely left alone.
    prefs().remove(prefkey::kFDT);
    mapper().PausePress();
    EXPECT_FLOAT_EQ(scenesettings::FDT, 0.8f) << "0.8 when nothing is stored";
}

// Pausing cancels a waiting quality restore but must not cancel the waiting first build. The pause
// comes at 0.2 s; there is still no map at 0.45 s and there is one at 0.55 s, the same bounds as
// without a pause.
TEST_F(MapFlow, PauseBeforeTheFirstBuildKeepsItsTime) {
    build();
    frames(1);
    simulateReal(0.2);
    mapper().PausePress();
    EXPECT_FLOAT_EQ(scenesettings::FDT, kStoredQuality);
    simulateReal(0.25);
    EXPECT_FALSE(mapper().cmap);
    simulateReal(0.1);
    ASSERT_TRUE(mapper().cmap) << "the stage is not left empty";
    // The build lowers the quality again even though the pause had just applied the stored one,
    // and the hold then ends as usual.
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1);
    simulateReal(0.8);
    EXPECT_FLOAT_EQ(scenesettings::FDT, kStoredQuality);
}

// Entered from the viewer, when two maps exist at once: the kept one, switched off, and the
// preview. Both must go, and both references must end up empty, or a later Back or restart could
// bring a map into build mode.
TEST_F(MapFlow, BuildModeClearsTheStageAndPutsTheRigAtItsStartPose) {
    build();
    startPlaying();
    Ref<Entity> played(mapper().cmap.get());
    mapper().MapViewer();
    Ref<Entity> preview(mapper().cmap.get());
    Ref<Entity> item(spawnTagged("cwall"));
    mapper().BuildMod();
    frames(1);
    EXPECT_FALSE(played || preview || item);
    EXPECT_FALSE(mapper().cmap || mapper().lastmap);
    EXPECT_FALSE(mapper().inuse);
    expectNear(rig->transform().position(), mapper().stpos);
    EXPECT_TRUE(menubat->activeSelf());
    EXPECT_FALSE(mapUI->activeSelf());
}

// A second MapViewer call finds the preview in cmap and the rig at the viewer's pose. It must save
// neither: lastmap and the return pose stay those of the map in play, and only the preview is
// replaced.
TEST_F(MapFlow, OpeningTheViewerAgainKeepsTheMapInPlayAndThePoseToReturnTo) {
    build();
    startPlaying();
    Ref<Entity> kept(mapper().cmap.get());
    Vec3 playPos = rig->transform().position();
    mapper().MapViewer();
    Ref<Entity> firstPreview(mapper().cmap.get());
    mapper().MapViewer();
    frames(1);
    EXPECT_FALSE(firstPreview);
    EXPECT_EQ(mapper().lastmap.get(), kept.get());
    mapper().Back();
    frames(1);
    EXPECT_EQ(mapper().cmap.get(), kept.get());
    EXPECT_TRUE(kept->activeInHierarchy());
    expectNear(rig->transform().position(), playPos);
}

// Covers a pack number far past the end and the environment numbers just outside the valid 0 and 1
// on either side. Pack, environment, preview and ground must all stay as they were.
TEST_F(MapFlow, BadPackOrEnvironmentNumbersChangeNothing) {
    build();
    startPlaying();
    mapper().MapViewer();
    Ref<Entity> preview(mapper().cmap.get());
    mapper().SwitchPack(7);
    mapper().SetTerrainTo(-1);
    mapper().SetTerrainTo(2);
    EXPECT_EQ(mapper().cpack, 0);
    EXPECT_EQ(mapper().lastTer, 0);
    EXPECT_EQ(mapper().cmap.get(), preview.get());
    EXPECT_TRUE(groundA->activeSelf());
}

} // namespace
} // namespace destruct::test
