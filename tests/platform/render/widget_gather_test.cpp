// The frame packet's widget items: draw order, what each kind carries, and the HUD of the assembled game.
#include "game/desktop_fixture.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"

#include "platform/render/renderer.h"
#include "platform/render/widget_gather.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"

namespace destruct::test {
namespace {

// Collects a scene's widgets into a flat list of draw items, back to front, and checks their
// order, rectangles and content. The fixture places widgets in canvas units from the bottom left,
// while gather returns window pixels from the top left and order reduces the items to names and
// kinds. The screen size is global, so it is set to 1920 x 1080, where a canvas unit is one pixel,
// both before and after each test. The last two tests look at the items of the assembled game, in
// a rendered packet and through the console.
class WidgetItems : public SceneTestContext {
  protected:
    WidgetItems() { Screen::setSize(1920, 1080); }
    ~WidgetItems() override { Screen::setSize(1920, 1080); }

    Entity* canvas(const std::string& name, int order, Entity* parent = nullptr) {
        Entity* e = entity(name, {}, parent);
        e->add<Canvas>()->sortingOrder = order;
        return e;
    }
    /// A widget spanning canvas units [x, x + w] by [y, y + h] from the bottom left.
    Entity* widget(const std::string& name, Entity* parent, float x = 0, float y = 0, float w = 100,
                   float h = 100) {
        Entity* e = entity(name, {}, parent);
        auto* rt = e->add<RectTransform>();
        // With anchors and pivot all in the parent's bottom left corner, anchoredPosition is the
        // widget's own lower left corner and sizeDelta its full size.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return e;
    }
    // The height must match the one given to Screen::setSize, because y is turned over to count
    // from the top of the window.
    std::vector<WidgetItem> gather(int height = 1080) {
        std::vector<WidgetItem> items;
        gatherWidgets(scene(), height, items);
        return items;
    }
    /// "entity:kind" of each item, in order.
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (const WidgetItem& i : gather())
            out.push_back(scene().findById(i.entity)->name() + ":" + std::to_string(int(i.kind)));
        return out;
    }
};

// Plain numbers, because order() writes the kind as a number.
constexpr int kImage = int(WidgetItemKind::Image), kText = int(WidgetItemKind::Text),
              kVeil = int(WidgetItemKind::DisabledVeil);

TEST_F(WidgetItems, CanvasesGoBySortingOrderEachTreeParentsFirstHiddenOnesGiveNothing) {
    // Made first but sorted last, so the expected order cannot come from the order of creation.
    Entity* top = canvas("top", 5);
    Entity* panel = widget("panel", top);
    panel->add<Image>();
    widget("label", panel)->add<Text>()->text = "hi";
    Entity* nested = canvas("nested", -10, panel); // drawn inside its parent's tree, not on its own
    widget("inner", nested)->add<Image>();
    Entity* bottom = canvas("bottom", 0);
    widget("back", bottom)->add<Image>();
    Entity* hidden = widget("hidden", bottom);
    hidden->add<Image>();
    widget("underHidden", hidden)->add<Image>();
    // Deactivating the entity removes its child's item as well as its own.
    hidden->setActive(false);
    Entity* off = widget("off", bottom);
    // Disabling a component is narrower: only the image goes, and the text on the same entity is
    // still listed.
    off->add<Image>()->setEnabled(false);
    off->add<Text>()->text = "still shown";
    // The canvas entity stays active; switching off its Canvas component alone is enough to hide
    // the tree below it.
    canvas("switchedOff", 9)->get<Canvas>()->setEnabled(false);
    widget("unseen", scene().findByPath("switchedOff"))->add<Image>();
    Entity* locked = widget("locked", bottom);
    locked->add<Image>();
    // A button that cannot be used adds a veil right after its image, so that the veil is painted
    // over it.
    locked->add<Button>()->interactable = false;

    EXPECT_EQ(order(),
              (std::vector<std::string>{"back:" + std::to_string(kImage), "off:" + std::to_string(kText),
                                        "locked:" + std::to_string(kImage), "locked:" + std::to_string(kVeil),
                                        "panel:" + std::to_string(kImage), "label:" + std::to_string(kText),
                                        "inner:" + std::to_string(kImage)}));
}

TEST_F(WidgetItems, ItemsCarryWindowPixelsAndTheCanvasScale) {
    Screen::setSize(3840, 2160); // twice the reference: two pixels a canvas unit
    Entity* label = widget("label", canvas("c", 0), 100, 100, 400, 300);
    auto* t = label->add<Text>();
    t->text = "Ready";
    t->fontSize = 20;
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAlignment::LowerRight;
    t->color = {1, 0, 0, 1};
    std::vector<WidgetItem> items = gather(2160);
    ASSERT_EQ(items.size(), 1u);
    const WidgetItem& i = items[0];
    EXPECT_EQ(i.kind, WidgetItemKind::Text);
    EXPECT_EQ(i.entity, label->id());
    // The widget spans 100 to 400 units in height, which is 200 to 800 pixels from the bottom.
    // Counted from the top of 2160 that becomes 1360 to 1960.
    EXPECT_EQ(i.rect, (WidgetRect{{200, 2160 - 800}, {1000, 2160 - 200}})) << "top-left origin, y down";
    EXPECT_EQ(i.text, "Ready");
    // Font sizes are in canvas units too, so 20 becomes 40 pixels.
    EXPECT_FLOAT_EQ(i.fontPx, 40);
    EXPECT_TRUE(i.bold);
    EXPECT_EQ(i.placement, (TextPlacement{2, 2}));
    EXPECT_EQ(i.color, (Color{1, 0, 0, 1}));
}

TEST_F(WidgetItems, APasswordTravelsOnlyAsOneMaskACharacter) {
    Entity* c = canvas("c", 0);
    auto* secret = widget("secret", c)->add<InputField>();
    secret->password = true;
    secret->setText("pässwörd");
    auto* nick = widget("nick", c)->add<InputField>();
    nick->setText("Bob");
    // Pressing the field gives it the focus, and only its item may say so.
    nick->press();
    std::vector<WidgetItem> items = gather();
    ASSERT_EQ(items.size(), 2u);
    // The text has eight characters but ten bytes in UTF-8, as two of its letters take two bytes
    // each. The mask must count characters.
    EXPECT_EQ(items[0].text, "********");
    EXPECT_FALSE(items[0].focused);
    EXPECT_EQ(items[1].text, "Bob");
    EXPECT_TRUE(items[1].focused);
}

TEST_F(WidgetItems, AnOpenListHangsBelowItsDropDownOrAboveWhenTheWindowEnds) {
    struct Case {
        const char* what;
        float y; // the widget's bottom edge, canvas units from the bottom
        // In window pixels from the top. The first box covers 420 to 480, so its list runs from
        // 480 to 660. The second covers 920 to 980, where 180 more would end at 1160, past the
        // window's 1080, so the list ends at the box's top and starts at 740.
        WidgetRect list;
    } cases[] = {
        // 60 tall with three options: 180 of rows.
        {"room below", 600, {{900, 480}, {1200, 660}}},
        {"no room below", 100, {{900, 740}, {1200, 920}}},
    };
    for (const Case& c : cases) {
        Entity* root = canvas(c.what, 0);
        Entity* box = widget("box", root, 900, c.y, 300, 60);
        box->add<Image>();
        auto* d = box->add<Dropdown>();
        d->setOptions({"Low", "Medium", "High"});
        d->setValue(2);
        d->Show();
        std::vector<WidgetItem> items = gather();
        // The image and the drop-down are two items of one entity, in that order, which is why the
        // drop-down is read at index 1.
        ASSERT_EQ(items.size(), 2u) << c.what;
        const WidgetItem& i = items[1];
        EXPECT_EQ(i.kind, WidgetItemKind::Dropdown) << c.what;
        EXPECT_FALSE(i.ownBackground) << c.what << ": the image before it is its box";
        // The item shows the chosen option: values count from 0, so 2 is the third.
        EXPECT_EQ(i.text, "High") << c.what;
        EXPECT_EQ(i.selected, 2) << c.what;
        EXPECT_EQ(i.options.size(), 3u) << c.what;
        EXPECT_EQ(i.list, c.list) << c.what;
        d->Hide();
        // Closing the list keeps the drop-down's item and only clears its expanded flag.
        EXPECT_FALSE(gather()[1].expanded) << c.what;
        // Takes this canvas out of the next case, which expects exactly two items.
        root->setActive(false);
    }
}

/// The assembled game scene, no window: the packet the desktop would paint holds the HUD.
class GameWidgetItems : public DesktopGame {};

TEST_F(GameWidgetItems, ThePacketHoldsTheHudsFireButtonWhereItStands) {
    frames(2);
    Renderer renderer(std::make_unique<NullBackend>());
    // The size matters, as the rectangle expected below is worked out for this window.
    renderer.render(scene(), 1920, 1080);
    const std::vector<WidgetItem>& items = renderer.lastPacket().widgets;
    Entity* fire = scene().findByPath("Canvas/WeaponBar/Fire");
    Entity* label = scene().findByPath("Canvas/WeaponBar/Fire/Label");
    ASSERT_TRUE(fire && label);
    // Matches on kind as well as entity, since one entity can give several items. It returns the
    // end iterator when nothing matches, so that must be ruled out before the result is read.
    auto at = [&](const Entity* e, WidgetItemKind kind) {
        return std::find_if(items.begin(), items.end(),
                            [&](const WidgetItem& i) { return i.entity == e->id() && i.kind == kind; });
    };
    auto button = at(fire, WidgetItemKind::Image), text = at(label, WidgetItemKind::Text);
    ASSERT_NE(button, items.end());
    ASSERT_NE(text, items.end());
    // 220 x 220 centred 150 left of the right edge and 60 above the middle, in a 1920 x 1080 window.
    EXPECT_EQ(button->rect, (WidgetRect{{1660, 370}, {1880, 590}}));
    EXPECT_EQ(text->rect, button->rect);
    EXPECT_EQ(text->text, "Fire");
    // Both iterators point into the same list, so their distances from its start are places in the
    // drawing order.
    EXPECT_LT(button - items.begin(), text - items.begin()) << "the button's face is drawn under its label";
    Entity* menu = scene().findByPath("Canvas/WeaponMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(at(menu, WidgetItemKind::Image), items.end()) << "the closed weapon menu is not drawn";
}

TEST(RenderConsole, ReportsTheWidgetItemsOfTheFrame) {
    // The cancel key opens the pause menu, and the two frames after it run before the second count
    // is taken.
    GameRun run = runGame("frames 2\nrender\nkey cancel\nframes 2\nrender\n", {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    std::vector<int> counts;
    for (const auto& line : run.lines)
        if (line.contains("render")) counts.push_back(line["value"]["widgets"].get<int>());
    // One count for each render command; this must hold before counts[1] is read.
    ASSERT_EQ(counts.size(), 2u) << run.stdoutText;
    EXPECT_GT(counts[0], 10) << "the HUD";
    // The menu's widgets come on top of the HUD's, so the second count is compared with the first
    // and not with a fixed total.
    EXPECT_GT(counts[1], counts[0] + 20) << "the pause menu over it";
}

} // namespace
} // namespace destruct::test
