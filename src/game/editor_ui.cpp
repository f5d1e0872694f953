// The level editor's widgets and scene parts: the Build button, the editor bar, inventory, loader, dialogs.
#include "game/editor_ui.h"

#include "game/workshop_panel_ui.h"

#include "builder/build_catalogue.h"
#include "builder/builder.h"
#include "builder/editor_shortcuts.h"
#include "game/editor_button.h"
#include "maps/mapper.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui/widget_builder.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

namespace destruct {

using namespace ui;

namespace {

// Slots in each of the two inventory grids. buildInventory lays them out six to a row, so twelve
// fill two rows; a larger count would start a third row at y -150, past the grid's lower edge at
// about -107.
constexpr int kGridButtons = 12;

/// The build floor: a plate whose top is half a metre above the terrain, shown while editing.
Entity* buildPlate(Scene& scene) {
    // Height and position go together: a plate 0.5 thick centred on y 10.25 reaches from 10 to
    // 10.5, so changing the thickness alone also moves the surface that blocks stand on.
    Entity* plate = scene.createEntity("Build Plate");
    plate->setTag("Finish");
    plate->transform().setPosition({0, 10.25f, 0});
    plate->transform().setLocalScale({60, 0.5f, 60});
    plate->add<MeshFilter>()->mesh = "cube";
    plate->add<MeshRenderer>()->materialName = "Concrete";
    plate->add<BoxCollider>();
    plate->setActive(false);
    return plate;
}

// Turns a sprite path into a caption: "icons/red_box" becomes "red box". Without a slash the
// search returns npos, and adding one wraps it to 0, so the whole string is kept.
std::string nameOf(const std::string& sprite) {
    std::string n = sprite.substr(sprite.find_last_of('/') + 1);
    for (char& c : n)
        if (c == '_') c = ' ';
    return n;
}

/// Title row first, then the two grids (items, blocks), as the editor expects of its inventory panel.
void buildInventory(Scene& scene, Entity* root, Builder& b) {
    Entity* panel = widget(scene, "Inventory", root, {1, 0.5f}, {-560, -20}, {660, 500});
    image(panel, kPanel, true);
    Entity* title = area(scene, "Title", panel, {0, 0.86f}, {1, 1});
    label(scene, title, "Items above, blocks below", 28);
    editorAction(
        scene, "Close", title, {1, 0.5f}, {-45, 0}, {70, 56}, "X", b, [](Builder& x) { x.CloseInventory(); },
        kQuiet);
    Entity* grids = area(scene, "Grids", panel, {0, 0}, {1, 0.86f});
    // Index 0 holds the items and index 1 the blocks, matching g in the loop below. The lists are
    // read from the Builder, so fillCatalogues must have run first or every caption would be
    // blank.
    std::vector<std::string> names[2];
    for (const InventoryItem& it : b.items)
        names[0].push_back(nameOf(it.sprite));
    for (const BuildObject& o : b.block)
        names[1].push_back(nameOf(o.sprite));
    for (int g = 0; g < 2; ++g) {
        Entity* grid = area(scene, g == 0 ? "ItemGrid" : "BlockGrid", grids, {0, g == 0 ? 0.5f : 0.0f},
                            {1, g == 0 ? 1.0f : 0.5f});
        for (int i = 0; i < kGridButtons; ++i) {
            // Columns are 104 apart and rows 100, centred on the grid. Slot 7 is column 1 of row
            // 1, which gives x -260 + 104 = -156 and y 50 - 100 = -50.
            Vec2 pos{-260.0f + 104.0f * float(i % 6), 50.0f - 100.0f * float(i / 6)};
            Entity* e = widget(scene, "Slot" + std::to_string(i), grid, {0.5f, 0.5f}, pos, {96, 92});
            image(e, kQuiet, true);
            e->add<Button>();
            // The icon's sprite comes from the catalogue when the editor sets its grids up.
            Entity* icon = area(scene, "Icon", e, {0.15f, 0.32f}, {0.85f, 0.92f});
            image(icon, kWhite, false);
            // All the slots are built however short the list is; those past its end get an empty
            // caption.
            const bool known = size_t(i) < names[g].size();
            label(scene, area(scene, "Caption", e, {0, 0}, {1, 0.32f}), known ? names[g][size_t(i)] : "", 15);
        }
    }
    // Created after the title and the grids so that those two stay the panel's first children.
    Entity* highlight = area(scene, "Highlight", panel, {0, 0}, {1, 1});
    image(highlight, kHighlight, false);
    b.inventoryPanel = panel;
    b.curItem = highlight;
    panel->setActive(false);
}

/// A question with its confirm and stay buttons; the dialog sits in a backdrop panel of its own.
Entity* buildDialog(Scene& scene, Entity* root, const char* name, const char* question, const char* yes,
                    Builder& b, void (*confirm)(Builder&)) {
    // guardScreens finds the backdrops by path, such as "Canvas/Editor/NotSavedBackdrop", and
    // skips a path it can't find. Changing the suffix or a dialog's name here must be matched
    // there, or the screen guard no longer counts the dialog as an overlay.
    Entity* backdrop = area(scene, std::string(name) + "Backdrop", root, {0, 0}, {1, 1});
    image(backdrop, kBackdrop, true);
    Entity* dialog = widget(scene, name, backdrop, {0.5f, 0.5f}, {0, 0}, {900, 320});
    image(dialog, kPanel, true);
    label(scene, area(scene, "Question", dialog, {0, 0.45f}, {1, 1}), question, 32);
    editorAction(scene, "Confirm", dialog, {0.5f, 0}, {-200, 80}, {340, 90}, yes, b, confirm);
    editorAction(
        scene, "Stay", dialog, {0.5f, 0}, {200, 80}, {340, 90}, "Stay", b,
        [](Builder& x) { x.DismissDialogs(); }, kQuiet);
    // The backdrop is switched off but the inner dialog, which is what the caller receives, stays
    // active itself. Showing the question therefore means switching on the dialog's parent.
    backdrop->setActive(false);
    return dialog;
}

Slider* offsetSlider(Scene& scene, Entity* panel, const char* name, float y, Builder& b,
                     void (Builder::*set)(float)) {
    Entity* e = widget(scene, name, panel, {0.5f, 1}, {0, y}, {420, 56});
    label(scene, area(scene, "Caption", e, {0, 0}, {0.2f, 1}), name, 24);
    auto* s = area(scene, "Track", e, {0.22f, 0.2f}, {1, 0.8f})->add<Slider>();
    // The range and the zero are set before the listener is attached, so building a slider never
    // calls the Builder's setter.
    s->setMinValue(-8);
    s->setMaxValue(8);
    s->setValueWithoutNotify(0);
    Ref<Builder> ref(&b);
    s->onValueChanged.addListener(b, [ref, set](float v) {
        // The ->* operator is separate from ->, so the raw pointer is taken from the Ref before
        // the member function is called through it.
        if (ref) (ref.get()->*set)(v);
    });
    return s;
}

/// The editing actions along the bottom and the map actions down the right.
void buildActionRows(Scene& scene, Entity* root, Builder& b) {
    const Vec2 bottom{0.5f, 0};
    // The callbacks are plain function pointers, so the lambdas in the tables can't capture
    // anything; the Builder reaches them as the argument that editorAction passes.
    struct Entry {
        const char* name;
        const char* text;
        void (*fn)(Builder&);
    };
    // The axis numbers don't follow X, Y, Z: 0 is labelled Z, 1 is X and 2 is Y. Button positions
    // come from the table index: eight entries 190 apart run from x -665 to 665, so adding or
    // removing one needs a new start value, 95 times the count less one, to stay centred.
    const Entry row[] = {
        {"Inventory", "Inventory", [](Builder& x) { x.SwitchInventory(); }},
        {"Place", "Place", [](Builder& x) { x.SpawnBox(); }},
        {"Delete", "Delete", [](Builder& x) { x.DeleteBox(); }},
        {"TurnZ", "Turn Z", [](Builder& x) { x.RotateByAxis(0); }},
        {"TurnX", "Turn X", [](Builder& x) { x.RotateByAxis(1); }},
        {"TurnY", "Turn Y", [](Builder& x) { x.RotateByAxis(2); }},
        {"Undo", "Undo", [](Builder& x) { x.Undo(); }},
        {"Redo", "Redo", [](Builder& x) { x.Redo(); }},
    };
    // Narrow enough for the whole row to fit a 4:3 window.
    for (size_t i = 0; i < std::size(row); ++i)
        editorAction(scene, row[i].name, root, bottom, {-665.0f + 190.0f * float(i), 70}, {180, 90},
                     row[i].text, b, row[i].fn);
    // The order matters: the loop below gives the kGo colour to index 5, which is Play, so an
    // entry inserted before it would pass the colour to another button.
    const Entry top[] = {
        {"Save", "Save", [](Builder& x) { x.SaveMap(); }},
        {"Load", "Load", [](Builder& x) { x.LoadMap(); }},
        {"Copy", "Copy", [](Builder& x) { x.CopyMapToClipboard(); }},
        {"Paste", "Paste", [](Builder& x) { x.LoadMapFromClipBoard(); }},
        {"ClearMap", "Clear", [](Builder& x) { x.ClearMap(); }},
        {"PlayMap", "Play", [](Builder& x) { x.Play(); }},
        {"BackButton", "Back", [](Builder& x) { x.Back(false); }},
    };
    for (size_t i = 0; i < std::size(top); ++i)
        editorAction(scene, top[i].name, root, {1, 1}, {-100, -420.0f - 78.0f * float(i)}, {170, 70},
                     top[i].text, b, top[i].fn, i == 5 ? kGo : kButton);
}

/// The slot changer, the block counter, the material picker, smart placement and the offset sliders.
void buildPanels(Scene& scene, Entity* root, Builder& b) {
    Entity* changer = widget(scene, "SlotChanger", root, {0.5f, 1}, {100, -60}, {420, 90});
    image(changer, kPanel, true);
    // The arrows only ask for a change of slot, with false for previous and true for next; the
    // Switch button of the NotSaved dialog calls GoMapChange instead.
    editorAction(scene, "Previous", changer, {0, 0.5f}, {55, 0}, {100, 80}, "<", b,
                 [](Builder& x) { x.MapChangeWant(false); });
    editorAction(scene, "Next", changer, {1, 0.5f}, {-55, 0}, {100, 80}, ">", b,
                 [](Builder& x) { x.MapChangeWant(true); });
    b.cmapT.reset(label(scene, area(scene, "Slot", changer, {0.25f, 0}, {0.75f, 1}), "1/30", 34));
    b.mapchanger = changer;

    // The counter, the materials and the smart placement switch form one column, 320 wide, with
    // gaps of 10. The counter ends at y -370 and the materials start at -380, so a change of
    // height in one means moving those below it.
    Entity* counter = widget(scene, "Counter", root, {0, 1}, {180, -330}, {320, 80});
    image(counter, kPanel, true);
    b.objCountT.reset(label(scene, counter, "0", 32));

    Entity* mats = widget(scene, "Materials", root, {0, 1}, {180, -425}, {320, 90});
    image(mats, kPanel, true);
    editorAction(scene, "MatPrev", mats, {0, 0.5f}, {45, 0}, {80, 80}, "<", b,
                 [](Builder& x) { x.MaterialChange(false); });
    editorAction(scene, "MatNext", mats, {1, 0.5f}, {-45, 0}, {80, 80}, ">", b,
                 [](Builder& x) { x.MaterialChange(true); });
    Entity* demo = area(scene, "Material", mats, {0.3f, 0.1f}, {0.7f, 0.9f});
    b.sDemo.reset(image(demo, kWhite, false));

    Toggle* tgl = switchBox(scene, "SmartBuild", root, {0, 1}, {180, -520}, {320, 80}, "Smart placement", 26);
    // Wired by hand because editorAction handles clicks, which carry no value, while the toggle
    // has to pass its new state on.
    Ref<Builder> ref(&b);
    tgl->onValueChanged.addListener(b, [ref](bool on) {
        if (ref) ref->SmartBuilder(on);
    });
    b.smartBuildTgl.reset(tgl);

    Entity* offsets = widget(scene, "Offsets", root, {0, 1}, {600, -430}, {460, 220});
    image(offsets, kPanel, true);
    // Rows are 65 apart and 56 high, so the third ends at y -198, inside the panel's 220.
    offsetSlider(scene, offsets, "X", -40, b, &Builder::ExtraOffsetX);
    offsetSlider(scene, offsets, "Y", -105, b, &Builder::ExtraOffsetY);
    offsetSlider(scene, offsets, "Z", -170, b, &Builder::ExtraOffsetZ);
    b.OffsetPanel = offsets;
}

void buildBar(Scene& scene, Entity* root, Builder& b) {
    buildActionRows(scene, root, b);
    buildPanels(scene, root, b);
}

// Mats and sMats are filled in step, so one index names a material and its sprite. They are
// appended to while block and items are replaced, so a second call on the same Builder would
// double the materials.
void fillCatalogues(Builder& b) {
    const BuildCatalogue& c = BuildCatalogue::global();
    b.block = c.blocks;
    b.items = c.items;
    for (const BuildMaterial& m : c.materials) {
        b.Mats.push_back(m.material);
        b.sMats.push_back(m.sprite);
    }
    b.dirsPrefab.name = "editor/directions";
}

} // namespace

// The play bar and the weapon menu must exist already, because their bars are read from Mapper and
// Weaponer below. buildGameScene has its own build bracket open around this call, so beginBuild
// and endBuild nest and must stay paired.
void buildEditor(Scene& scene, Entity* canvas, Entity* playerRig) {
    scene.beginBuild();
    auto* b = playerRig->add<Builder>();
    fillCatalogues(*b);
    b->colliderUnder = buildPlate(scene);

    // Above the look stick and below the fire button, so the touch layout keeps both in reach.
    Entity* hint = widget(scene, "BuildHint", canvas, {1, 0}, {-520, 370}, {560, 60});
    label(scene, hint, "Build your own map", 26, TextAlignment::MiddleRight);
    Button* start = editorAction(
        scene, "BuildButton", canvas, {1, 0}, {-130, 370}, {220, 80}, "Build", *b,
        [](Builder& x) { x.BuildStart(); }, kBuild);
    // This assignment replaces the whole list, so it has to come before the lines that append to
    // it.
    b->unBuild = {Ref<Entity>(hint), Ref<Entity>(&start->entity())};
    // The play bar and the weapon bar make way for the editor's own. The HUD's restart button is left to
    // its setting: the screen guard hides it in the editor, and the editor never shows it.
    if (auto* w = playerRig->get<Weaponer>(); w && w->menubat) b->unBuild.push_back(w->menubat);
    if (auto* m = playerRig->get<Mapper>(); m && m->menubat) b->unBuild.push_back(m->menubat);
    // The launcher would stand in front of the blocks being placed.
    if (SLite* launcher = playerRig->getInChildren<SLite>(true)) b->unBuild.emplace_back(&launcher->entity());

    // The name is part of the paths guardScreens looks up, both for the editor itself and for its
    // three dialogs.
    Entity* root = area(scene, "Editor", canvas, {0, 0}, {1, 1});
    playerRig->add<EditorShortcuts>();
    buildBar(scene, root, *b);
    buildInventory(scene, root, *b);
    Entity* loader = widget(scene, "Loader", root, {0.5f, 0.5f}, {0, 300}, {500, 100});
    image(loader, kPanel, false);
    b->loaderT.reset(label(scene, loader, "", 36));
    loader->setActive(false);
    // Each dialog's confirm button calls the step that goes ahead despite unsaved changes. Leave,
    // for example, calls Back(true), where the Back button on the bar calls Back(false).
    b->notSaved = buildDialog(scene, root, "NotSaved", "This slot has unsaved changes. Switch anyway?",
                              "Switch", *b, [](Builder& x) { x.GoMapChange(); });
    b->notSavedBack = buildDialog(scene, root, "NotSavedBack", "This map has unsaved changes. Leave anyway?",
                                  "Leave", *b, [](Builder& x) { x.Back(true); });
    b->notSavedMaps = buildDialog(scene, root, "NotSavedMaps", "This map has unsaved changes. Discard them?",
                                  "Discard", *b, [](Builder& x) { x.GoBuildStart(); });
    buildWorkshopPanel(scene, root, *b);
    b->menuBuild = root;
    // The inventory, the loader and the dialog backdrops were each switched off on their own, so
    // switching this root on brings up the bar and panels without them.
    root->setActive(false);
    scene.endBuild();
}

} // namespace destruct
