// Every screen of the assembled game laid out at 4:3, 16:9 and 21:9: no two visible interactive widgets of
// different screens overlap, and none leaves the window.
#include "game/desktop_fixture.h"

#include "controls/touch_layout.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "ui/pause_menu.h"
#include "weapons/weaponer.h"

#include <functional>
#include <sstream>

namespace destruct::test {
namespace {

struct Placed {
    std::string path;
    std::string screen; ///< the canvas child the widget belongs to
    Rect rect;          ///< screen pixels
};

std::string pathOf(Entity* e, Entity*& screen) {
    std::string path = e->name();
    for (Entity* p = e->transform().parent(); p && !p->get<Canvas>(); p = p->transform().parent()) {
        path = p->name() + "/" + path;
        screen = p;
    }
    return path;
}

/// The widgets a player can operate now; the sticks count by the rings they draw.
std::vector<Placed> interactive(Scene& scene) {
    std::vector<Placed> out;
    auto add = [&](Entity* e) {
        Entity* screen = e;
        std::string path = pathOf(e, screen);
        out.push_back({path, screen->name(), e->get<RectTransform>()->screenRect()});
    };
    for (Selectable* s : scene.findAll<Selectable>())
        if (s->usable()) add(&s->entity());
    for (const char* ring : {"Canvas/Controls/MoveStick/Background", "Canvas/Controls/LookJoystick/Stick"})
        if (Entity* e = scene.findByPath(ring); e && e->activeInHierarchy()) add(e);
    return out;
}

bool overlap(const Rect& a, const Rect& b) {
    constexpr float kSlack = 0.5f; // touching edges are no overlap
    return a.min.x + kSlack < b.max().x && b.min.x + kSlack < a.max().x && a.min.y + kSlack < b.max().y &&
           b.min.y + kSlack < a.max().y;
}

std::string describe(const Placed& p) {
    std::ostringstream s;
    s << p.path << " [" << p.rect.min.x << "," << p.rect.min.y << " " << p.rect.size.x << "x" << p.rect.size.y
      << "]";
    return s.str();
}

void expectTidy(Scene& scene, const std::string& state) {
    std::vector<Placed> widgets = interactive(scene);
    float w = float(Screen::width()), h = float(Screen::height());
    for (size_t i = 0; i < widgets.size(); ++i) {
        const Rect& r = widgets[i].rect;
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max().x <= w + 0.5f && r.max().y <= h + 0.5f)
            << state << ": " << describe(widgets[i]) << " leaves the " << w << "x" << h << " window";
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            bool clash = widgets[i].screen != widgets[j].screen && overlap(r, widgets[j].rect);
            EXPECT_FALSE(clash) << state << ": " << describe(widgets[i]) << " overlaps "
                                << describe(widgets[j]);
        }
    }
}

struct Size {
    const char* name;
    int width, height;
};

class ScreenLayoutTest : public DesktopGame, public testing::WithParamInterface<Size> {
  protected:
    ScreenLayoutTest() : DesktopGame(false) { Screen::setSize(GetParam().width, GetParam().height); }
    void check(const std::string& state) {
        frames(2);
        expectTidy(scene(), std::string(GetParam().name) + ", " + state);
    }
};

TEST_P(ScreenLayoutTest, NoScreenOverlapsAnotherAndEveryWidgetStaysInTheWindow) {
    check("welcome hint");
    scene().findByPath("Canvas/Controls/Hint/Ok")->get<Selectable>()->press();
    check("tutorial");
    scene().findByPath("Canvas/Controls/Tutorial/Skip")->get<Selectable>()->press();
    untilMapBuilt();
    check("play");
    input().noteTouchScreen();
    check("play with the touch layout");
    TouchLayout::TL->SetTouchControls(false);

    Weaponer& w = *Weaponer::W;
    w.Changer();
    for (int pack = 0; pack < int(w.packs.size()); ++pack) {
        w.SetPack(pack);
        check("weapon menu, pack " + std::to_string(pack));
    }
    w.GoPlay();
    Mapper::M->MapViewer();
    check("map viewer");
    Mapper::M->Back();
    frames(2);
    scene().findByPath("Canvas/Hud/MenuButton")->get<Selectable>()->press();
    check("pause menu");
    scene().findByPath("Canvas/PauseMenuRoot/PauseMenu/Side/Continue")->get<Selectable>()->press();
    frames(2);
    scene().findByPath("Canvas/Workshop/AccountButton")->get<Selectable>()->press();
    check("workshop window");
    scene().findByPath("Canvas/Workshop/AccountWindow/Close")->get<Selectable>()->press();
    frames(2);
    scene().findByPath("Canvas/BuildButton")->get<Selectable>()->press();
    check("editor");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayoutTest,
                         testing::Values(Size{"4:3", 1440, 1080}, Size{"16:9", 1920, 1080},
                                         Size{"21:9", 2520, 1080}),
                         [](const testing::TestParamInfo<Size>& i) {
                             return std::string(i.param.name).replace(i.param.name[1] == ':' ? 1 : 2, 1, "x");
                         });

} // namespace
} // namespace destruct::test
