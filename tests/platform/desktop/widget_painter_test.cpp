// Widgets on screen: hidden ones are not drawn, open drop-down lists and focused fields take their input.
#include "platform/desktop/widget_input.h"
#include "platform/desktop/widget_painter.h"
#include "platform/render/widget_gather.h"

#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/scene_test_context.h"

#include <SDL2/SDL_events.h>
#include <imgui/imgui.h>

namespace destruct::test {
namespace {

/// ImGui with no back end: a draw list to fill, as the window's would be.
class WidgetPainting : public SceneTestContext {
  protected:
    // With no back end, the display size and the font atlas must be set up here, since NewFrame
    // needs both. Asking for the font pixels builds the atlas; the pixels themselves are not used.
    WidgetPainting() {
        Screen::setSize(1920, 1080);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // No settings file is read or written, so a test neither depends on nor leaves window
        // state on disk.
        io.IniFilename = nullptr;
        io.DisplaySize = {1920, 1080};
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        canvas = entity("canvas");
        canvas->add<Canvas>();
    }
    ~WidgetPainting() override { ImGui::DestroyContext(); }

    /// A widget whose rectangle spans canvas units [x, x + w] by [y, y + h] from the bottom left.
    Entity* widget(const std::string& name, float x, float y, float w, float h) {
        Entity* e = entity(name, {}, canvas);
        auto* rt = e->add<RectTransform>();
        // With both anchors on the same corner, sizeDelta is the whole size and anchoredPosition
        // is measured from that corner to the pivot, here the widget's own bottom left.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return e;
    }
    // Draws one frame and returns the number of vertices in the background list, 0 when nothing is
    // shown. It also refills drawn, which tap and typed hand to the input code, so call it after a
    // change on screen and before a tap. The count is read before the frame is closed.
    int drawnVertices() {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        gatherWidgets(scene(), 1080, drawn);
        painter.draw(drawn, *dl, 0, {-1, -1});
        int n = dl->VtxBuffer.Size;
        ImGui::EndFrame();
        return n;
    }
    // Here y runs down from the top of the window, whereas widget counts it up from the bottom.
    // The result tells what is left for the game: pointer is false when a widget kept the tap.
    WidgetInput::Left tap(float x, float yFromTop) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(x);
        e.button.y = int(yFromTop);
        return input.handle(e, scene(), drawn, 1, 1920, 1080);
    }
    WidgetInput::Left typed(Uint32 type, const char* text, SDL_Keycode key = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_TEXTINPUT) std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        e.key.keysym.sym = key;
        return input.handle(e, scene(), drawn, 1, 1920, 1080);
    }

    Entity* canvas = nullptr;
    WidgetPainter painter{{}};
    WidgetInput input;
    std::vector<WidgetItem> drawn; ///< the frame on screen, which taps land on
};

TEST_F(WidgetPainting, OnlyActiveWidgetsAreDrawn) {
    Entity* panel = widget("panel", 100, 100, 400, 300);
    panel->add<Image>()->color = {0, 0, 0, 0.5f};
    EXPECT_GT(drawnVertices(), 0);
    panel->setActive(false);
    EXPECT_EQ(drawnVertices(), 0);
    panel->setActive(true);
    // The panel is active again, so only the canvas can hide it now.
    canvas->get<Canvas>()->setEnabled(false);
    EXPECT_EQ(drawnVertices(), 0) << "a switched-off canvas hides its widgets";
}

TEST_F(WidgetPainting, AnOpenListTakesTheTapThatPicksAnOption) {
    // 300 x 60 at the bottom left corner (900, 480): on screen its top is at 1080 - 540 = 540.
    auto* d = widget("quality", 900, 480, 300, 60)->add<Dropdown>();
    d->setOptions({"Low", "Medium", "High"});
    int changed = -1;
    d->onValueChanged.addListener([&](int v) { changed = v; });
    d->Show();
    drawnVertices();
    // The box covers 540 to 600, so the rows of 60 start at 600; row 1 spans 660 to 720 and its
    // middle is 690.
    WidgetInput::Left left = tap(1000, 600 + 60 + 30); // the list hangs below: second row
    EXPECT_FALSE(left.pointer) << "the game does not see the tap";
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(d->isExpanded());

    d->Show();
    drawnVertices();
    EXPECT_FALSE(tap(100, 100).pointer) << "a tap beside the list only closes it";
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 1);
    // drawn still holds the frame with the open list until this gathers a new one.
    drawnVertices();
    EXPECT_TRUE(tap(100, 100).pointer) << "with the list closed, taps are the game's again";
}

TEST_F(WidgetPainting, AFocusedFieldTakesTypingUntilTheEditEnds) {
    Entity* e = widget("nick", 100, 900, 400, 60);
    auto* field = e->add<InputField>();
    std::string ended;
    field->onEndEdit.addListener([&](const std::string& t) { ended = t; });
    EXPECT_TRUE(typed(SDL_TEXTINPUT, "x").keys) << "no field focused: keys are the game's";
    field->press();
    EXPECT_FALSE(typed(SDL_TEXTINPUT, "Bob").keys);
    // This letter takes more than one byte in UTF-8; removing a single byte would leave a broken
    // character after Bob.
    typed(SDL_TEXTINPUT, "é");
    typed(SDL_KEYDOWN, "", SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "Bob") << "backspace removes a whole character";
    typed(SDL_KEYDOWN, "", SDLK_RETURN);
    EXPECT_EQ(ended, "Bob");
    EXPECT_FALSE(field->isFocused());

    field->press();
    drawnVertices();
    // The field spans 900 to 960 from the bottom, which is 120 to 180 from the top, so y 150 hits
    // it.
    EXPECT_TRUE(tap(300, 150).pointer) << "a tap on the field keeps focus and still reaches the widgets";
    EXPECT_TRUE(field->isFocused());
    // Emptied so that the last check can only pass through a second onEndEdit call.
    ended.clear();
    EXPECT_TRUE(tap(1500, 800).pointer);
    EXPECT_FALSE(field->isFocused()) << "a tap elsewhere ends the edit";
    EXPECT_EQ(ended, "Bob");
}

} // namespace
} // namespace destruct::test
