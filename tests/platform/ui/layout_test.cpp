// Widget layout and hit-testing: anchors, pivots, canvas scaling, and which widget is on top.
#include "platform/ui/hit_test.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace destruct::test {
namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.min.x, x, 1e-3);
    EXPECT_NEAR(r.min.y, y, 1e-3);
    EXPECT_NEAR(r.size.x, w, 1e-3);
    EXPECT_NEAR(r.size.y, h, 1e-3);
}

using Layout = UiTest;

TEST_F(Layout, CanvasScalesTheReferenceToTheScreen) {
    // The expected scale is the square root of the width ratio times the height ratio to
    // 1920x1080. For 2340x1080 that is sqrt(1.21875 * 1), about 1.104, between the two ratios.
    struct Case {
        int w, h;
        float scale;
    } cases[] = {
        {1920, 1080, 1}, {3840, 2160, 2}, {960, 540, 0.5f}, {2340, 1080, std::sqrt(2340.0f / 1920.0f)}};
    auto* c = canvas->get<Canvas>();
    for (auto& k : cases) {
        Screen::setSize(k.w, k.h);
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4) << k.w << "x" << k.h;
        EXPECT_NEAR(c->size().x * c->scaleFactor(), float(k.w), 1e-2);
    }
}

TEST_F(Layout, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    Entity* centred = panel("Centred", {100, -50}, {200, 100});
    // The centre is at 960 + 100 and 540 - 50; taking off half the size gives the corner (960,
    // 440).
    expectRect(centred->get<RectTransform>()->canvasRect(), 960, 440, 200, 100);

    Entity* bar = panel("Bar", {}, {-40, 60});
    auto* rt = bar->get<RectTransform>();
    // Anchors at both sides make the width relative: 1920 - 40 = 1880, centred, so it starts at
    // 20. The top edge is 10 below 1080, which puts the bottom at 1070 - 60 = 1010.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -10};
    expectRect(rt->canvasRect(), 20, 1010, 1880, 60);

    Entity* corner = panel("Corner", {10, 10}, {50, 50}, bar);
    auto* c = corner->get<RectTransform>();
    // Pinned to the bar's lower left corner, so the offset adds to the bar's: 20 + 10 and 1010 +
    // 10.
    c->anchorMin = c->anchorMax = c->pivot = {0, 0};
    expectRect(c->canvasRect(), 30, 1020, 50, 50);
    expectRect(c->rect(), 0, 0, 50, 50);

    Screen::setSize(3840, 2160);
    expectRect(c->screenRect(), 60, 2040, 100, 100);
    Vec2 local;
    // The canvas scale is now 2, so (110 - 60) / 2 = 25 canvas units from the pivot, and likewise
    // for y.
    ASSERT_TRUE(c->screenToLocal({110, 2090}, local));
    EXPECT_NEAR(local.x, 25, 1e-3);
    EXPECT_NEAR(local.y, 25, 1e-3);
}

TEST_F(Layout, HitTestFindsTheTopmostActiveTarget) {
    Entity* back = panel("Back", {}, {400, 400});
    Entity* front = panel("Front", {}, {100, 100});
    Entity* label = panel("Label", {}, {100, 100}, front);
    label->get<Image>()->raycastTarget = false; // a decoration lets touches through
    Vec2 centre{960, 540};
    EXPECT_EQ(hitTest(scene(), centre), front);
    // The list runs from front to back, and the label is missing from it.
    EXPECT_EQ(hitTestAll(scene(), centre), (std::vector<Entity*>{front, back}));
    EXPECT_EQ(hitTest(scene(), {960 + 150, 540}), back) << "outside the front panel";
    EXPECT_EQ(hitTest(scene(), {10, 10}), nullptr);

    front->setActive(false);
    EXPECT_EQ(hitTest(scene(), centre), back) << "hidden widgets take no touches";

    Entity* overlay = entity("Overlay");
    overlay->add<Canvas>()->sortingOrder = 5;
    overlay->add<RectTransform>();
    Entity* top = panel("Top", {}, {10, 10}, overlay);
    EXPECT_EQ(hitTest(scene(), centre), top) << "a canvas with a higher order is on top";
    overlay->get<Canvas>()->sortingOrder = -5;
    EXPECT_EQ(hitTest(scene(), centre), back);
}

} // namespace
} // namespace destruct::test
