// Every screen of the assembled game, every pause-menu page and every question laid out at 4:3, 16:9 (two
// sizes) and 21:9: no two reachable widgets of different screens overlap, no two of one screen overlap unless
// one holds the other, and none leaves the window.
#include "game/desktop_fixture.h"

#include "builder/builder.h"
#include "controls/touch_layout.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/entity.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toggle.h"
#include "ui/hud_controller.h"
#include "ui/widget_builder.h"
#include "weapons/weaponer.h"
#include "workshop/database_manager.h"

#include <algorithm>
#include <sstream>

namespace destruct::test {
namespace {

// Takes the game through its screens by pressing widgets and, in each state, compares the
// rectangles of what can be reached. Reachable walks the canvas tree in draw order and collects
// Placed entries; expectTidy() holds each against the window and each pair against overlap() and
// holds(); check() lets frames pass and adds the window size to the messages. The tests are
// sequences: press() demands that its target is shown and usable, so a step moved or left out can
// fail those after it.
constexpr char kMenu[] = "Canvas/PauseMenuRoot/PauseMenu/";

// A snapshot of one widget, taken during the walk. The entity is borrowed from the scene and
// serves the ancestry test in holds(), so a list is valid only until the scene changes. The path
// and the screen are used for failure messages alone.
struct Placed {
    Entity* entity;
    std::string path;
    std::string screen; ///< the canvas child the widget belongs to
    Rect rect;          ///< screen pixels
};

/// Takes touches itself: a panel or a backdrop keeps a click from what lies beneath it.
bool catchesTouches(Entity& e) {
    Image* img = e.get<Image>();
    // A disabled image, or one that is no raycast target, lets the click through and so makes no
    // panel.
    return img && img->enabled() && img->raycastTarget;
}

// Searches the active descendants depth first and leaves out the entity itself, so a lone button
// with an image is not taken for a panel holding something. An inactive child hides its whole
// subtree.
bool holdsUsable(Entity& e) {
    for (Entity* ch : e.transform().children()) {
        if (!ch->activeSelf()) continue;
        if (auto* s = ch->get<Selectable>(); s && s->usable()) return true;
        if (holdsUsable(*ch)) return true;
    }
    return false;
}

// Half a pixel of slack absorbs rounding, and coinciding edges count as inside. Two equal
// rectangles therefore lie inside each other, which is how a panel that exactly fills its parent
// is recognised.
bool inside(const Rect& inner, const Rect& outer) {
    constexpr float kSlack = 0.5f;
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max().x <= outer.max().x + kSlack && inner.max().y <= outer.max().y + kSlack;
}

/// The readouts and notices over the scene that take no touch but must never hide or be hidden: the speed
/// readout and the workshop's status line.
bool readable(const std::string& path) {
    return path == "TimeScale" || path == "Workshop/StatusLine";
}

/// The widgets a player can reach now, in draw order: what is usable, the panels that hold it (a click on a
/// panel goes nowhere else), and the sticks by the rings they draw. A backdrop (a panel that fills its
/// parent: a menu over the window, a dialog over its panel) puts what is drawn before it inside it out of
/// reach; any other panel covers nothing, so what it overlaps is a fault.
class Reachable {
  public:
    // The rings must be looked up before the walk, which compares each entity with them. Every
    // direct child of the canvas starts a screen of its own, named after it.
    explicit Reachable(Scene& scene) {
        for (const char* ring :
             {"Canvas/Controls/MoveStick/Background", "Canvas/Controls/LookJoystick/Stick"})
            rings_.push_back(scene.findByPath(ring));
        Entity* canvas = scene.findByPath("Canvas");
        for (Entity* screen : canvas->transform().children())
            walk(*screen, screen->name(), screen->name());
    }
    const std::vector<Placed>& widgets() const { return out_; }

  private:
    void walk(Entity& e, const std::string& path, const std::string& screen) {
        if (!e.activeSelf()) return;
        if (auto* rt = e.get<RectTransform>()) {
            Rect r = rt->screenRect();
            auto* s = e.get<Selectable>();
            bool panel = catchesTouches(e) && holdsUsable(e);
            bool ring = std::find(rings_.begin(), rings_.end(), &e) != rings_.end();
            Entity* parent = e.transform().parent();
            auto* parentRt = parent ? parent->get<RectTransform>() : nullptr;
            if (panel && parentRt && inside(parentRt->screenRect(), r))
                std::erase_if(out_, [&](const Placed& p) { return inside(p.rect, r); });
            if ((s && s->usable()) || panel || ring || readable(path)) out_.push_back({&e, path, screen, r});
        }
        for (Entity* ch : e.transform().children())
            walk(*ch, path + "/" + ch->name(), screen);
    }
    std::vector<Entity*> rings_;
    std::vector<Placed> out_;
};

// The spans must cross by more than half a pixel on both axes. Buttons from 100 to 200 and from
// 200 to 300 do not overlap; if the second began at 199, they would.
bool overlap(const Rect& a, const Rect& b) {
    constexpr float kSlack = 0.5f; // touching edges are no overlap
    return a.min.x + kSlack < b.max().x && b.min.x + kSlack < a.max().x && a.min.y + kSlack < b.max().y &&
           b.min.y + kSlack < a.max().y;
}

// Climbs from the inner entity to the root. An entity also counts as holding itself.
bool holds(const Entity* outer, const Entity* inner) {
    for (const Entity* p = inner; p; p = p->transform().parent())
        if (p == outer) return true;
    return false;
}

std::string describe(const Placed& p) {
    std::ostringstream s;
    s << p.path << " [" << p.rect.min.x << "," << p.rect.min.y << " " << p.rect.size.x << "x" << p.rect.size.y
      << "]";
    return s.str();
}

// Visits each pair once, since j starts past i. The failures are not fatal, so one run reports
// every fault of a state.
void expectTidy(Scene& scene, const std::string& state) {
    // The list is copied because widgets() returns a reference into a temporary that is gone after
    // this statement.
    const std::vector<Placed> widgets = Reachable(scene).widgets();
    float w = float(Screen::width()), h = float(Screen::height());
    for (size_t i = 0; i < widgets.size(); ++i) {
        const Placed& a = widgets[i];
        const Rect& r = a.rect;
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max().x <= w + 0.5f && r.max().y <= h + 0.5f)
            << state << ": " << describe(a) << " leaves the " << w << "x" << h << " window";
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            const Placed& b = widgets[j];
            if (!overlap(r, b.rect) || holds(a.entity, b.entity) || holds(b.entity, a.entity)) continue;
            ADD_FAILURE() << state << ": " << describe(a) << " overlaps " << describe(b)
                          << (a.screen == b.screen ? " on the same screen" : "");
        }
    }
}

/// Every switch keeps its caption clear of the box it draws at its left end, and every question's box over
/// its backdrop is opaque, so the page beneath does not read through it.
void expectClearCaptionsAndSolidDialogs(Entity& e, const std::string& state) {
    if (!e.activeSelf()) return;
    auto* rt = e.get<RectTransform>();
    if (rt && e.get<Toggle>())
        if (Entity* caption = ui::findNamed(&e, "Label"); caption && caption->get<RectTransform>()) {
            Rect box = rt->screenRect(), label = caption->get<RectTransform>()->screenRect();
            EXPECT_GE(label.min.x + 0.5f, box.min.x + std::min(box.size.x, box.size.y) * 0.9f)
                << state << ": the box of " << e.name() << " covers the start of its caption";
        }
    Entity* parent = e.transform().parent();
    auto* parentRt = parent ? parent->get<RectTransform>() : nullptr;
    // A scrim (a backdrop that only dims) leaves the screen beneath readable: the question's box must hide
    // it.
    bool scrim = catchesTouches(e) && e.get<Image>()->color.a < 0.9f;
    if (rt && parentRt && scrim && holdsUsable(e) && inside(parentRt->screenRect(), rt->screenRect()))
        for (Entity* box : e.transform().children()) {
            if (!box->activeSelf() || !catchesTouches(*box) || !holdsUsable(*box)) continue;
            EXPECT_GE(box->get<Image>()->color.a, 0.99f)
                << state << ": " << e.name() << "/" << box->name() << " shows the screen beneath through it";
        }
    for (Entity* ch : e.transform().children())
        expectClearCaptionsAndSolidDialogs(*ch, state);
}

// The name appears in failure messages and in the test's own name; width and height are the window
// in pixels.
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
        expectClearCaptionsAndSolidDialogs(*scene().findByPath("Canvas"),
                                           std::string(GetParam().name) + ", " + state);
    }
    /// The vote bar, as a logged-in player sees it over a map they may vote on.
    void showVoteBar() {
        Entity* bar = scene().findByPath("Canvas/Workshop/RatingBar");
        ASSERT_TRUE(bar);
        bar->setActive(true);
    }
    void press(const std::string& path) {
        Entity* e = scene().findByPath(path);
        ASSERT_TRUE(e && e->activeInHierarchy()) << path << " is not shown";
        Selectable* s = e->get<Selectable>();
        ASSERT_TRUE(s && s->usable()) << path << " cannot be pressed";
        s->press();
        frames(2);
    }
    Builder& builder() { return *scene().findAll<Builder>().front(); }
};

TEST_P(ScreenLayoutTest, PlayScreensMenusAndTheEditorKeepApart) {
    check("welcome hint");
    input().noteTouchScreen();
    check("welcome hint with the touch layout");
    press("Canvas/Controls/Hint/Ok");
    check("tutorial with the touch layout");
    TouchLayout::TL->SetTouchControls(false);
    check("tutorial");
    press("Canvas/Controls/Tutorial/Skip");
    untilMapBuilt();
    showVoteBar();
    check("play");
    TouchLayout::TL->SetTouchControls(true);
    check("play with the touch layout");
    TouchLayout::TL->SetTouchControls(false);
    HUDController::HUD->RestrartButton(true);
    check("play with the HUD's restart button");
    HUDController::HUD->RestrartButton(false);

    press("Canvas/WeaponBar/Weapons");
    ASSERT_TRUE(scene().findByPath("Canvas/WeaponMenu")->activeInHierarchy());
    for (size_t pack = 0; pack < Weaponer::W->packs.size(); ++pack) {
        press("Canvas/WeaponMenu/Tabs/Pack" + std::to_string(pack));
        check("weapon menu, pack " + std::to_string(pack));
    }
    press("Canvas/WeaponMenu/Play");
    press("Canvas/PlayBar/Maps");
    ASSERT_TRUE(scene().findByPath("Canvas/MapViewer")->activeInHierarchy());
    check("map viewer");
    press("Canvas/MapViewer/Back");
    press("Canvas/Workshop/AccountButton");
    check("workshop window");
    DatabaseManager::instance->ThrowMessage("Can only upload 50+ objects", true, false, 3);
    check("workshop window with a message of the editor's");
    press("Canvas/Workshop/AccountWindow/Close");
    press("Canvas/BuildButton");
    check("editor");
    press("Canvas/Editor/Inventory");
    check("editor inventory");
    press("Canvas/Editor/Inventory/Title/Close");
}

TEST_P(ScreenLayoutTest, TheTutorialAndTheVoteBarKeepOutOfTheEditor) {
    press("Canvas/Controls/Hint/Ok");
    untilMapBuilt();
    showVoteBar();
    press("Canvas/BuildButton");
    check("editor with the tutorial unfinished, logged in");
    press("Canvas/Editor/BackButton");
    check("back in play with the tutorial unfinished");
}

TEST_P(ScreenLayoutTest, EveryPauseMenuPageAndConfirmationKeepsToItsPlace) {
    press("Canvas/Controls/Hint/Ok");
    press("Canvas/Controls/Tutorial/Skip");
    untilMapBuilt();
    showVoteBar();
    press("Canvas/Hud/MenuButton");
    check("pause menu, game settings");
    press(std::string(kMenu) + "Side/GraphicSettings");
    check("pause menu, graphics");
    auto* quality = scene().findByPath(std::string(kMenu) + "Pages/Graphics/QualityLevel/Control");
    ASSERT_TRUE(quality);
    quality->get<Dropdown>()->press();
    quality->get<Dropdown>()->select(int(QualitySettings::names().size()) - 1);
    check("pause menu, custom graphics");
    press(std::string(kMenu) + "Side/Help");
    check("pause menu, help");
    // Each question is asked over the busiest page.
    press(std::string(kMenu) + "Side/GameSettings");
    press(std::string(kMenu) + "Side/Quit");
    check("quit confirmation");
    press(std::string(kMenu) + "QuitConfirm/No");
    press(std::string(kMenu) + "Side/MainMenu");
    check("main menu confirmation");
    press(std::string(kMenu) + "MenuConfirm/No");
    check("pause menu after No");
}

TEST_P(ScreenLayoutTest, EveryEditorDialogCoversTheEditor) {
    press("Canvas/Controls/Hint/Ok");
    press("Canvas/Controls/Tutorial/Skip");
    untilMapBuilt();
    press("Canvas/BuildButton");
    press("Canvas/Editor/ClearMap"); // an unsaved change
    press("Canvas/Editor/SlotChanger/Next");
    check("switching slots unsaved");
    press("Canvas/Editor/NotSavedBackdrop/NotSaved/Stay");
    press("Canvas/Editor/BackButton");
    check("leaving unsaved");
    press("Canvas/Editor/NotSavedBackBackdrop/NotSavedBack/Stay");
    press("Canvas/Hud/MenuButton");
    press(std::string(kMenu) + "Side/Maps");
    check("the menu's maps unsaved");
    press("Canvas/Editor/NotSavedMapsBackdrop/NotSavedMaps/Stay");

    Builder& b = builder();
    b.Workshop();
    check("workshop agreement");
    press("Canvas/Editor/WorkshopPanel/Agreement/Yes");
    check("workshop panel");
    // A rated server map in the slot that the local one hardly matches: uploading asks first.
    auto blocks = [](int from) {
        std::string s;
        for (int i = from; i < from + 60; ++i)
            s += "0/0/" + std::to_string(i * 10) + "/110/0/0/0/0/100|";
        return s;
    };
    PrefStore::current().setString("Map" + std::to_string(b.curMap), blocks(0) + "%0/98");
    b.lastloadedmap = blocks(500);
    b.ratingT->text = "3";
    press("Canvas/Editor/WorkshopPanel/Content/Upload");
    ASSERT_TRUE(b.matchRateWorning->activeInHierarchy());
    check("match-rate warning");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayoutTest,
                         testing::Values(Size{"4:3", 1440, 1080}, Size{"16:9", 1920, 1080},
                                         Size{"16:9 small", 1280, 720}, Size{"21:9", 2520, 1080}),
                         [](const testing::TestParamInfo<Size>& i) {
                             // Test names may hold only letters, digits and underscores, so "16:9
                             // small" becomes "16x9_small".
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (c == ':' || c == ' ') c = c == ':' ? 'x' : '_';
                             return n;
                         });

} // namespace
} // namespace destruct::test
