// The map viewer's widgets and the in-play bar, bound to the map flow.
#include "game/map_viewer_ui.h"

#include "maps/map_name_label.h"
#include "maps/mapper.h"
#include "maps/open_pack_mark.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "ui/pause_menu_editor.h"
#include "ui/widget_builder.h"
#include "workshop/database_manager.h"

#include <functional>

namespace destruct {
namespace {

using namespace ui;

/// A button whose click calls `action` on the mapper while it lives.
Entity* mapButton(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position,
                  Vec2 size, const std::string& text, Color color, Mapper& mapper,
                  std::function<void(Mapper&)> action) {
    Button* b = button(scene, name, parent, anchor, position, size, text, color, size.y >= 100 ? 52 : 36);
    Ref<Mapper> m(&mapper);
    b->onClick.addListener(mapper, [m, action] {
        if (Mapper* live = m.get()) action(*live);
    });
    return &b->entity();
}

/// One button a pack in a row along the top right, clear of the HUD's buttons in the top left corner.
void buildPackButtons(Scene& scene, Entity* root, Mapper& mapper) {
    // Six buttons (five packs and Community) fit a 4:3 window, 1440 reference units wide.
    constexpr float kWidth = 232, kGap = 8, kMargin = 4;
    int count = static_cast<int>(mapper.mappacks.size());
    // The last place in the row asks the workshop for a random community map.
    float span = static_cast<float>(count + 1) * (kWidth + kGap) - kGap;
    Entity* bar = widget(scene, "Packs", root, {1, 1}, {-kMargin - span / 2, -70}, {span, 100});
    auto* marker = bar->add<OpenPackMark>();
    // A bright bar under the open pack's button.
    auto mark = [&](Entity* button) {
        Entity* m = widget(scene, "OpenMark", button, {0.5f, 0}, {0, -9}, {kWidth - 24, 10});
        image(m, kChosen, false);
        m->setActive(false);
        marker->marks.emplace_back(m);
    };
    for (int i = 0; i < count; ++i) {
        float x = -span / 2 + kWidth / 2 + static_cast<float>(i) * (kWidth + kGap);
        mark(mapButton(scene, "Pack" + std::to_string(i), bar, {0.5f, 0.5f}, {x, 0}, {kWidth, 90},
                       mapper.mappacks[static_cast<size_t>(i)].name, kButton, mapper,
                       [i](Mapper& m) { m.SwitchPack(i); }));
    }
    Entity* community = mapButton(scene, "Community", bar, {0.5f, 0.5f}, {span / 2 - kWidth / 2, 0},
                                  {kWidth, 90}, "Community", kGo, mapper, [](Mapper& m) { m.RandomMap(); });
    mark(community);
    // How many maps the community holds, on the button's corner: counted apart from any pack.
    Entity* badge = widget(scene, "Count", community, {1, 1}, {-34, -4}, {64, 34});
    image(badge, kPanel, false);
    marker->communityCount.reset(boldLabel(scene, badge, "", 24));
}

Dropdown* buildEnvironmentChoice(Scene& scene, Entity* root, Mapper& mapper,
                                 const std::vector<std::string>& names) {
    boldLabel(scene, widget(scene, "EnvironmentCaption", root, {1, 1}, {-230, -155}, {380, 50}),
              "Environment", 32);
    Entity* box = widget(scene, "Environment", root, {1, 1}, {-230, -210}, {380, 70});
    auto* dd = box->add<Dropdown>();
    dd->setOptions(names);
    Ref<Mapper> m(&mapper);
    dd->onValueChanged.addListener(mapper, [m](int i) {
        if (Mapper* live = m.get()) live->SetTerrainTo(i);
    });
    return dd;
}

/// Which community maps the Community button asks for, beside it under the packs; the same choice as
/// the account window's selector, which the workshop client reads.
void buildCommunityFilter(Scene& scene, Entity* root) {
    boldLabel(scene, widget(scene, "CommunityMapsFilterCaption", root, {1, 1}, {-230, -270}, {380, 50}),
              "Community maps", 32);
    Entity* box = widget(scene, "CommunityMapsFilter", root, {1, 1}, {-230, -320}, {380, 70});
    image(box, kField);
    auto* o = box->add<OptionSelector>();
    o->options = {"All", "Best rated", "Not voted yet"};
    o->onValueChanged.addListener(*o, [](int i) {
        if (DatabaseManager* dm = DatabaseManager::instance.get(); dm && dm->filterParams)
            dm->filterParams->setIndexWithoutNotify(i);
    });
}

} // namespace

void bindCommunityFilter(Entity* canvas, DatabaseManager& client) {
    Entity* box = findNamed(canvas, "CommunityMapsFilter");
    auto* viewer = box ? box->get<OptionSelector>() : nullptr;
    OptionSelector* account = client.filterParams.get();
    if (!viewer || !account) return;
    viewer->setIndexWithoutNotify(account->index());
    Ref<OptionSelector> mirror(viewer);
    account->onValueChanged.addListener(*account, [mirror](int i) {
        if (mirror) mirror->setIndexWithoutNotify(i);
    });
}

Entity* buildMapViewer(Scene& scene, Entity* canvas, Mapper& mapper,
                       const std::vector<std::string>& environmentNames) {
    Entity* root = area(scene, "MapViewer", canvas, {0, 0}, {1, 1});
    buildPackButtons(scene, root, mapper);
    mapButton(scene, "Previous", root, {0, 0.5f}, {110, 0}, {150, 200}, "<", kButton, mapper,
              [](Mapper& m) { m.MapSwitch(false); });
    mapButton(scene, "Next", root, {1, 0.5f}, {-110, 0}, {150, 200}, ">", kButton, mapper,
              [](Mapper& m) { m.MapSwitch(true); });
    mapButton(scene, "Play", root, {0.5f, 0}, {0, 110}, {440, 130}, "Play", kGo, mapper,
              [](Mapper& m) { m.Play(); });
    Entity* back = mapButton(scene, "Back", root, {0.5f, 0}, {-450, 110}, {320, 110}, "Back", kButton, mapper,
                             [](Mapper& m) { m.Back(); });
    Entity* number = widget(scene, "MapNumber", root, {0.5f, 0}, {0, 240}, {320, 80});
    image(number, kPanel);
    Text* numberText = boldLabel(scene, number, "1/1", 44);
    // Under the preview, which the preview camera keeps above this line.
    Entity* title = widget(scene, "MapName", root, {0.5f, 0}, {0, 315}, {900, 70});
    title->add<MapNameLabel>()->label = boldLabel(scene, title, "", 56);
    Dropdown* environments = buildEnvironmentChoice(scene, root, mapper, environmentNames);
    buildCommunityFilter(scene, root);

    mapper.MapUI = root;
    mapper.backBut = back;
    mapper.mapT = numberText;
    mapper.terrainTypeDD = environments;
    root->setActive(false);
    return root;
}

Entity* buildPlayBar(Scene& scene, Entity* canvas, Mapper& mapper) {
    // Beside the weapon bar's own button in the top right corner.
    Entity* bar = widget(scene, "PlayBar", canvas, {1, 1}, {-570, -60}, {540, 100});
    mapButton(scene, "Restart", bar, {0.5f, 0.5f}, {-135, 0}, {250, 90}, "Restart", kButton, mapper,
              [](Mapper& m) { m.RestartCurrentMap(); });
    // As the pause menu's maps button: while an editor map is played it goes back to editing it.
    mapButton(scene, "Maps", bar, {0.5f, 0.5f}, {135, 0}, {250, 90}, "Maps", kButton, mapper, [](Mapper& m) {
        MapFlowPauseMenu* pm = MapFlowPauseMenu::link.get();
        PauseMenuEditor* editor = PauseMenuEditor::link.get();
        if (pm && pm->editorActive() && editor)
            editor->BuildStart();
        else
            m.MapViewer();
    });
    mapper.menubat = bar;
    return bar;
}

} // namespace destruct
