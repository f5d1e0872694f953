// The level editor in the assembled game scene: map text through the scene, slots, placement, turning,
// overlap, deletion, the unsaved-changes guards, play and undo.
#include "builder/builder_fixture.h"

#include "builder/buildpref.h"
#include "destruction/destructer.h"
#include "maps/mapper.h"
#include "platform/input/clipboard.h"
#include "platform/input/input.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "ui/pause_menu.h"

#include <cmath>

namespace destruct::test {
namespace {

// Each record reads type/material/x/y/z/rotation, with positions in tenths and the four quaternion
// parts in hundredths. The first puts block 3 with material 2 at (0.2, 10.5, -4), a quarter turn
// about y. Negative types are items, numbered up from -100, so -99 is item 1, at (2.2, 11, 1.2).
constexpr char kWorked[] = "3/2/2/105/-40/0/71/0/71|-99/0/22/110/12/0/0/0/100|";

TEST_F(EditorScene, WorkedExampleLoadsWritesBackAndSavesWithItsTail) {
    enterBuildMode();
    // The load is a routine that builds over several frames, so nothing may be counted until
    // finishLoading has seen isLoading drop.
    b().startRoutine(b().LoadFromString(kWorked, false, {}));
    finishLoading(10);
    ASSERT_EQ(count("wall"), 1);
    ASSERT_EQ(count("cwall"), 1);
    Entity* beam = scene().findWithTag("wall")[0];
    EXPECT_EQ(beam->get<Buildpref>()->type, 3);
    EXPECT_EQ(beam->get<Buildpref>()->mat, 2);
    EXPECT_NEAR(beam->transform().position().x, 0.2f, 1e-5);
    EXPECT_EQ(b().GetCurrentMapString(), kWorked);
    b().startRoutine(b().Save(0));
    // The tail after % holds the environment and the gravity in tenths: 0/98 is environment 0 with
    // 9.8 downwards. No frame runs between starting the save and reading the store, so Save has to
    // write in its first step.
    EXPECT_EQ(store->getString("Map0"), std::string(kWorked) + "%0/98");
    EXPECT_TRUE(b().saved);
}

TEST_F(EditorScene, EveryCatalogueEntryRoundTripsThroughTheText) {
    enterBuildMode();
    std::string text;
    // The materials cycle so that an index never passes the end of Mats. The positions and the
    // 0.71 survive rounding to tenths and hundredths, which lets the text be compared exactly at
    // the end.
    for (size_t i = 0; i < b().block.size(); ++i)
        maptext::appendRecord(
            text, {int(i), int(i % b().Mats.size()), 3.0f * float(i), 11.5f, -2.5f, 0, 0.71f, 0, 0.71f});
    // Item i is written as type i - 100, so item 0 is -100. Items come after the blocks because
    // the final comparison also depends on the order of the records.
    for (size_t i = 0; i < b().items.size(); ++i)
        maptext::appendRecord(text, {int(i) - 100, 0, 3.0f * float(i), 11.0f, 6.0f, 0, 0, 0, 1});
    b().startRoutine(b().LoadFromString(text, false, {}));
    finishLoading(20);
    EXPECT_EQ(count("wall"), int(b().block.size()));
    EXPECT_EQ(count("cwall"), int(b().items.size()));
    EXPECT_EQ(b().GetCurrentMapString(), text);
}

TEST_F(EditorScene, WrongInputStopsAtABadTypeAndZeroesABadPosition) {
    enterBuildMode();
    // The first record is good and is built, the x in the second stops the load, and the third is
    // never reached although it is valid. That leaves one wall and a counter of 1.
    b().startRoutine(b().LoadFromString(
        "5/0/10/100/10/0/0/0/100|x/0/0/0/0/0/0/0/100|5/0/20/100/20/0/0/0/100|", false, {}));
    frames(3);
    EXPECT_EQ(count("wall"), 1);
    EXPECT_EQ(status(), "Wrong input");
    EXPECT_EQ(b().objCounter, 1) << "the records never built are not counted";
    // The next text is also expected to give exactly one wall, so the block from this one has to
    // be gone first.
    b().Clear();
    frames(80);
    // Only x is unreadable here, yet the whole position falls back to zero, including the readable
    // y of 10 and z of 1. Unlike a bad type, a bad position still builds its block.
    b().startRoutine(b().LoadFromString("5/0/1a/100/10/0/0/0/100|", false, {}));
    frames(2);
    ASSERT_EQ(count("wall"), 1);
    Vec3 p = scene().findWithTag("wall")[0]->transform().position();
    EXPECT_NEAR(std::abs(p.x) + std::abs(p.y) + std::abs(p.z), 0, 1e-5);
    EXPECT_EQ(status(), "Wrong input");
    // Short records, types outside both catalogues and numbers past 32 bits build nothing.
    for (const char* bad : {"5/0/10|", "99/0/0/110/0/0/0/0/100|", "-1/0/0/110/0/0/0/0/100|",
                            "-200/0/0/110/0/0/0/0/100|", "4294967296/0/0/110/0/0/0/0/100|"}) {
        // Read as an item, -1 would be index 99 and -200 would be index -100. 4294967296 is 2 to
        // the power 32, which cut to 32 bits would be 0, a real block, so a count of zero shows
        // that it is refused and not wrapped.
        b().Clear();
        frames(80);
        b().startRoutine(b().LoadFromString(bad, false, {}));
        frames(2);
        EXPECT_EQ(count("wall") + count("cwall"), 0) << bad;
        EXPECT_EQ(status(), "Wrong input") << bad;
    }
}

TEST_F(EditorScene, SlotTailsSetEnvironmentAndGravity) {
    enterBuildMode();
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    // The tail 4/16 asks for environment 4, the moon, with gravity 1.6.
    store->setString("Map4", "0/0/0/110/0/0/0/0/100|%4/16");
    b().curMap = 4;
    b().LoadMap();
    finishLoading();
    EXPECT_EQ(Mapper::M->lastTer, 4);
    EXPECT_NEAR(world.gravity().y, -1.6f, 1e-4);
    EXPECT_EQ(count("wall"), 1);
    // A slot with a tail and no records is a valid empty map: it clears the stage and still
    // applies its gravity, while environment 2 is not switched to.
    store->setString("Map5", "%2/98");
    b().curMap = 5;
    b().LoadMap();
    finishLoading();
    EXPECT_EQ(Mapper::M->lastTer, 4) << "only the moon is switched to";
    EXPECT_NEAR(world.gravity().y, -9.8f, 1e-4);
    EXPECT_EQ(count("wall"), 0);
    EXPECT_EQ(b().minPos, (std::array<float, 3>{0, 0, 0}));
}

/// `n` blocks stacked in layers of 10 x 10 beside the plate's centre, as a map text.
std::string gridOf(size_t n) {
    std::string text;
    // The integer divisions happen before the casts, so every block lands on a whole cell. For i =
    // 347, x is 7 + 3 = 10, z is 4 + 3 = 7 and y is 11 + 3 = 14. The offset of 3 keeps the cells
    // around (0, 0) and (-2, 0) free for placing by hand.
    for (size_t i = 0; i < n; ++i)
        maptext::appendRecord(
            text, {0, 0, float(i % 10) + 3, 11.0f + float(i / 100), float(i / 10 % 10) + 3, 0, 0, 0, 1});
    return text;
}

TEST_F(EditorScene, TheLargestMapBuildsEightAFrameAndTheEditorPlacesNoMore) {
    enterBuildMode();
    // One record below the cap leaves room for exactly one block placed by hand.
    b().startRoutine(b().LoadFromString(gridOf(maptext::kMaxRecords - 1), false, {}));
    for (int f = 1; f <= 5; ++f) {
        frames(1);
        // One block already stands before the first counted frame and each frame adds eight, so
        // five frames give 1 + 8 x 5 = 41.
        EXPECT_EQ(count("wall"), 1 + 8 * f) << "frame " << f;
    }
    EXPECT_EQ(b().objCountT->text, "41/1999");
    // The 1,998 blocks after the first need 250 frames at eight each, so this wait alone would be
    // enough.
    frames(2000 / 8);
    ASSERT_EQ(count("wall"), 1999);
    placeAt(0, 0);
    EXPECT_EQ(count("wall"), 2000);
    placeAt(-2, 0);
    EXPECT_EQ(count("wall"), 2000) << "no more than a map text holds, so every saved map loads again";
}

// Whatever brings a text of 2,001 records (a paste, a slot, a server copy), nothing of it is built, the
// player is told, and the editor keeps what it holds where the text would have replaced it.
TEST_F(EditorScene, MapTextsOverTheCapBuildNothingWhereverTheyComeFrom) {
    enterBuildMode();
    const std::string over = gridOf(maptext::kMaxRecords + 1);
    b().startRoutine(b().LoadFromString(kWorked, false, {}));
    finishLoading(10);
    ASSERT_EQ(count("wall"), 1);

    Clipboard::setText(over);
    b().LoadMapFromClipBoard();
    frames(2);
    EXPECT_EQ(count("wall"), 1) << "a paste";
    EXPECT_EQ(status(), maptext::kTooManyRecordsMessage);

    // The panel's copy is set to a known text beforehand, so that a refused server copy can be
    // seen to leave it alone.
    b().lastloadedmap = kWorked;
    b().LoadMapWorkshopString(over, "7");
    frames(2);
    EXPECT_EQ(count("wall"), 1) << "a server copy";
    EXPECT_EQ(b().lastloadedmap, kWorked) << "the panel keeps its server copy";
    EXPECT_EQ(status(), maptext::kTooManyRecordsMessage);

    store->setString("Map0", over + "%0/98");
    b().curMap = 0;
    b().LoadMap();
    frames(2);
    EXPECT_EQ(count("wall"), 0) << "a slot (the load clears first, as every load does)";
    EXPECT_EQ(status(), maptext::kTooManyRecordsMessage);
    finishLoading();
    // Read after the load has ended, so a write made at its end would show as well.
    EXPECT_EQ(store->getString("Map0"), over + "%0/98") << "the slot itself is kept";
}

TEST_F(EditorScene, SmartPlacementRoundsToTheCellWithTiesToEven) {
    enterBuildMode();
    struct Case {
        float aim, x;
    };
    // 2.5 is the deciding case: ties go to the even cell, so it gives 2 where rounding half up
    // would give 3. The height stays at 11, the plate top of 10.5 plus half a cube.
    for (Case c : {Case{1.4f, 1.0f}, Case{2.5f, 2.0f}, Case{-0.6f, -1.0f}}) {
        aimFloor(c.aim, 0);
        Vec3 p = b().demoPlace->transform().position();
        EXPECT_FLOAT_EQ(p.x, c.x) << c.aim;
        EXPECT_FLOAT_EQ(p.y, 11.0f);
    }
}

TEST_F(EditorScene, FreePlacementWorkedExample) {
    enterBuildMode();
    templateFrom("test/slab", R"({"name": "slab", "tag": "wall", "scale": [1, 0.4, 1]})");
    // A reference, so the edits below change the catalogue entry itself and not a copy.
    BuildObject& entry = b().block[0];
    entry.edit_prefab.name = "test/slab";
    entry.offsetX = entry.offsetZ = 0.5f;
    entry.YnormalOffset = 0.2f;
    // The store holds the setting inverted: the key exists while smart placement is off and is
    // removed when it is turned on again.
    b().SmartBuilder(false);
    EXPECT_TRUE(store->has("NoSmartBuilder"));
    EXPECT_TRUE(b().OffsetPanel->activeSelf());
    RaycastHit hit;
    // x goes from 3.3 to 3 and z from -1.6 to -2. The height comes out at its lower limit, 10 + 5
    // x 0.2 = 11.
    hit.point = {3.3f, 10.0f, -1.6f};
    hit.normal = {0, 1, 0};
    Vec3 p = b().SimplePosition(hit);
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 11);
    EXPECT_FLOAT_EQ(p.z, -2);
    hit.point = {0, -50, 0};
    EXPECT_FLOAT_EQ(b().SimplePosition(hit).y, 11) << "never below 10 + 5 x YnormalOffset unturned";
    b().SmartBuilder(true);
    EXPECT_FALSE(store->has("NoSmartBuilder"));
}

TEST_F(EditorScene, QuarterTurnsSetTheSideFlagAndSwapOffsets) {
    enterBuildMode();
    b().SetInventoryBlock(2); // the plank: offsets 1.0 and 0.15
    // Copied by value, because RotateByAxis swaps the two offsets inside the catalogue entry.
    const float ox = b().block[2].offsetX, oz = b().block[2].offsetZ;
    b().RotateByAxis(2);
    EXPECT_TRUE(b().sidrt);
    EXPECT_FALSE(b().uperrt);
    EXPECT_EQ(b().block[2].offsetX, oz);
    EXPECT_EQ(b().block[2].offsetZ, ox);
    // A second quarter turn about the same axis makes a half turn, which covers the same footprint
    // as no turn, so the flag clears and the offsets swap back.
    b().RotateByAxis(2);
    EXPECT_FALSE(b().sidrt);
    EXPECT_EQ(b().block[2].offsetX, ox);
    b().RotateByAxis(0); // about z: upright
    EXPECT_TRUE(b().uperrt);
    EXPECT_FALSE(b().sidrt);
    b().SetInventoryItem(0);
    Quat q = b().demoPlace->transform().rotation(), r = b().objsRot;
    // The absolute value of the dot product is compared because q and -q describe the same
    // rotation.
    EXPECT_NEAR(std::abs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w), 1, 1e-4)
        << "the item keeps the turn";
}

TEST_F(EditorScene, APreviewOverlappingAnObjectIsRedAndCannotBePlaced) {
    enterBuildMode();
    b().SetInventoryItem(3); // the lamp post, thin enough to aim past
    placeAt(1.0f, 0);
    ASSERT_EQ(count("cwall"), 1);
    EXPECT_EQ(scene().findWithTag("cwall")[0]->get<MeshRenderer>()->sharedMaterial()->name, "Metal")
        << "an item keeps its own look, as it does when reloaded";
    b().SetInventoryBlock(0);
    // 1.4 rounds to cell 1, where the lamp post stands, while 3.4 further down rounds to the free
    // cell 3. The thirty frames give the overlap check time to settle before the material is read.
    aimFloor(1.4f, 0);
    frames(30);
    EXPECT_EQ(b().demoPlace->get<MeshRenderer>()->sharedMaterial(), b().demoMat[1]);
    // SpawnBox must refuse while the preview overlaps, so the wall count stays at zero.
    b().SpawnBox();
    EXPECT_EQ(count("wall"), 0);
    aimFloor(3.4f, 0);
    frames(30);
    EXPECT_EQ(b().demoPlace->get<MeshRenderer>()->sharedMaterial(), b().demoMat[0]);
    b().SpawnBox();
    EXPECT_EQ(count("wall"), 1);
    EXPECT_FALSE(b().saved);
}

TEST_F(EditorScene, SnapAnchorsStackAndDeleteTheirBlock) {
    enterBuildMode();
    placeAt(0, 0);
    // The cube's centre is at 11 and its top at 11.5, so a block stacked on it is centred at 12.
    b().AimAt(0, 11.5f, 0, 0, 1, 0); // the top of the cube: its snap anchor
    frames(2);
    EXPECT_FLOAT_EQ(b().demoPlace->transform().position().y, 12.0f);
    b().DeleteBox();
    frames(1);
    EXPECT_EQ(count("wall"), 0);
    EXPECT_EQ(b().objCounter, 0);
    // Aimed well away from the deleted cube, so the floor is what DeleteBox finds. The counter
    // must stay at 0 and not drop to -1.
    aimFloor(4, 4);
    b().DeleteBox();
    EXPECT_EQ(b().objCounter, 0) << "the floor is not an editor object";
}

TEST_F(EditorScene, SlotsWrapBothWays) {
    enterBuildMode();
    // Slots run from 0 to 29 while the label counts from 1, so slot 29 shows as 30/30. Nothing is
    // unsaved here, so each change goes through without a question.
    b().curMap = 29;
    b().MapChangeWant(true);
    EXPECT_EQ(b().curMap, 0);
    EXPECT_EQ(b().cmapT->text, "1/30");
    b().MapChangeWant(false);
    EXPECT_EQ(b().curMap, 29);
    EXPECT_EQ(b().cmapT->text, "30/30");
}

TEST_F(EditorScene, UnsavedChangesAskBeforeSwitchingOrLeaving) {
    enterBuildMode();
    placeAt(0, 0);
    // With an unsaved block the request only opens the dialog and the slot stays at 0. GoMapChange
    // is the confirmation that carries it out.
    b().MapChangeWant(true);
    EXPECT_EQ(b().curMap, 0);
    EXPECT_TRUE(b().notSaved->activeInHierarchy());
    b().GoMapChange();
    EXPECT_EQ(b().curMap, 1);
    finishLoading();
    placeAt(0, 0);
    // Back(false) asks when there are unsaved changes and leaves the editor running; Back(true)
    // leaves without asking.
    b().Back(false);
    EXPECT_TRUE(b().notSavedBack->activeInHierarchy());
    EXPECT_TRUE(b().enabled());
    b().Back(true);
    EXPECT_FALSE(b().enabled());
    EXPECT_FALSE(PauseMenu::PM->bld);
    EXPECT_FALSE(b().unBuild[0]->activeSelf()) << "the first of unBuild stays hidden";
    EXPECT_TRUE(b().unBuild[1]->activeSelf());
}

TEST_F(EditorScene, PlayTurnsEditorObjectsIntoWeldedPlayBlocksAndComesBack) {
    enterBuildMode();
    placeAt(0, 0);
    b().AimAt(0, 11.5f, 0, 0, 1, 0);
    frames(120); // the preview left the cube it was placed from; slow motion takes a while to tell
    b().SpawnBox();
    frames(1);
    ASSERT_EQ(count("wall"), 2);
    b().Play();
    frames(2);
    EXPECT_TRUE(scene().findAll<Buildpref>().empty()) << "no editor object is left";
    EXPECT_EQ(scene().findAll<Destructer>().size(), 2u);
    // Play writes the layout to slot -1, which is what coming back to the editor and restarting
    // rebuild from.
    EXPECT_TRUE(store->has("Map-1"));
    simulate(1.0);
    EXPECT_FALSE(scene().findAll<FixedJoint>().empty()) << "the play blocks weld as catalogue maps do";
    // Both blocks were stacked at x = 0, so this shows that the pair did not push itself sideways
    // during the simulated second.
    for (Destructer* d : scene().findAll<Destructer>())
        EXPECT_NEAR(d->transform().position().x, 0, 0.05);
    PauseMenu::PM->Maps(); // back to editing: the play slot returns, unsaved changes included
    finishLoading();
    EXPECT_EQ(count("wall"), 2);
    EXPECT_FALSE(b().saved);
}

TEST_F(EditorScene, RestartRebuildsThePlayedEditorMapWithoutTheEditor) {
    enterBuildMode();
    placeAt(0, 0);
    placeAt(3, 0);
    b().Play();
    frames(2);
    ASSERT_EQ(scene().findAll<Destructer>().size(), 2u);
    Mapper::M->RestartCurrentMap();
    frames(60); // the play slot is rebuilt, then converted once its load has finished
    EXPECT_TRUE(scene().findAll<Buildpref>().empty());
    EXPECT_EQ(scene().findAll<Destructer>().size(), 2u);
    EXPECT_FALSE(b().enabled());
    // The editor is off but bld stays set, since the map being played is still an editor map.
    EXPECT_TRUE(PauseMenu::PM->bld);
    // The play bar's maps button, like the pause menu's, goes back to editing the map.
    scene().findByPath("Canvas/PlayBar/Maps")->get<Button>()->press();
    finishLoading();
    EXPECT_TRUE(b().enabled());
    EXPECT_FALSE(Mapper::M->inuse);
    EXPECT_EQ(count("wall"), 2);
}

TEST_F(EditorScene, DesktopHabitsReadTheInputLayer) {
    enterBuildMode();
    Input& in = Input::of(scene());
    aimFloor(0, 0);
    // The aim set above decides where the block goes; the screen point only has to lie clear of
    // the widgets.
    in.pushClick(1, {960, 300});
    frames(2);
    EXPECT_EQ(count("wall"), 1) << "a left click away from the widgets places";
    in.pushChord("ctrl+z");
    frames(2);
    EXPECT_EQ(count("wall"), 0);
    in.pushChord("ctrl+shift+z");
    frames(2);
    EXPECT_EQ(count("wall"), 1);
    b().AimAt(0, 11.5f, 0, 0, 1, 0);
    in.pushClick(3, {960, 300});
    frames(2);
    EXPECT_EQ(count("wall"), 0) << "a right click deletes";
    in.pushChord("r");
    frames(1);
    EXPECT_TRUE(b().uperrt) << "R turns about the forward axis";
    in.pushChord("ctrl+s");
    frames(1);
    EXPECT_TRUE(store->has("Map0"));
    // The inventory is opened so that the first cancel has something to close. The second cancel
    // finds nothing open and reaches the pause menu.
    b().SwitchInventory();
    in.pressCancel();
    frames(1);
    EXPECT_FALSE(b().inventoryPanel->activeSelf()) << "Escape closes the inventory";
    EXPECT_FALSE(PauseMenu::PM->entity().activeSelf()) << "and does not open the pause menu as well";
    in.pressCancel();
    frames(1);
    EXPECT_TRUE(PauseMenu::PM->entity().activeSelf()) << "with nothing open it is the game's back key";
}

TEST_F(EditorScene, UndoAndRedoPlacementDeletionClearAndPaste) {
    enterBuildMode();
    // Changing the material first means that the text comparisons below also catch a redo that
    // forgets the material.
    b().MaterialChange(true);
    placeAt(2, 0);
    const std::string one = b().GetCurrentMapString();
    b().Undo();
    frames(1);
    EXPECT_EQ(count("wall"), 0);
    b().Redo();
    frames(1);
    EXPECT_EQ(b().GetCurrentMapString(), one);
    // The redone cube is a newly built object, so deleting it and undoing that checks that the
    // history still reaches it.
    b().AimAt(2, 11.5f, 0, 0, 1, 0);
    frames(2);
    b().DeleteBox();
    frames(1);
    b().Undo();
    frames(1);
    EXPECT_EQ(b().GetCurrentMapString(), one);
    placeAt(-2, 0);
    const std::string two = b().GetCurrentMapString();
    // Two blocks go in one ClearMap, and a single undo has to bring both back in their old order.
    b().ClearMap();
    frames(1);
    EXPECT_EQ(count("wall"), 0);
    b().Undo();
    frames(1);
    EXPECT_EQ(b().GetCurrentMapString(), two);
    Clipboard::setText(kWorked);
    b().LoadMapFromClipBoard();
    finishLoading(10);
    EXPECT_EQ(b().GetCurrentMapString(), kWorked);
    b().Undo();
    frames(1);
    EXPECT_EQ(b().GetCurrentMapString(), two);
    b().Redo();
    frames(1);
    EXPECT_EQ(b().GetCurrentMapString(), kWorked);
    // Set by hand so that the undo has a saved state to break: changing the map through the
    // history counts as an unsaved change.
    b().saved = true;
    b().Undo();
    EXPECT_FALSE(b().saved);
    // MapChange switches at once, without the question MapChangeWant would raise for the unsaved
    // state. Steps kept past this point would apply one slot's edits to another.
    b().MapChange(true);
    EXPECT_EQ(b().undoCount() + b().redoCount(), 0u) << "switching slots empties the history";
}

} // namespace
} // namespace destruct::test
