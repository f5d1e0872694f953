// The touch controls' widgets and their bindings, and the "controls" scene that shows them on their own.
#include "game/controls_rig.h"

#include "controls/axis_mover.h"
#include "controls/jost.h"
#include "controls/joy_controller.h"
#include "controls/look_rotator.h"
#include "controls/move_joystick.h"
#include "controls/player_controller.h"
#include "controls/touch_layout.h"
#include "controls/tutorial.h"
#include "controls/ui_rotator.h"
#include "game/plain_yard.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/director.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "ui/widget_builder.h"

#include <array>
#include <string>

namespace destruct {
namespace {

constexpr Vec2 kStickSize{260, 260};
constexpr Vec2 kKnobSize{110, 110};
constexpr int kButtonFont = 40;
// The welcome hint and the tutorial sit low in the middle: clear of the HUD and the play bar along the top,
// the weapon bar on the right and the sticks in the bottom corners, at 4:3 to 21:9, and above the line
// where a settings notice may show.
constexpr Vec2 kBottomCentre{0.5f, 0};
constexpr float kFirstStepsFloor = 90;
// Metres a frame at full deflection, halved by the controller: about 12 m/s at 60 frames a second.
constexpr float kMoveStickSpeed = 0.4f;
constexpr float kKeyMoveSpeed = 12;

// Widget construction shared with the menus.
using ui::area;
using ui::image;
using ui::kClear;
using ui::kPanel;
using ui::kStickBack;
using ui::kStickKnob;
using ui::label;
using ui::widget;

Button* button(Scene& scene, const char* name, Entity* parent, Vec2 anchor, Vec2 position, Vec2 size,
               const char* text) {
    return ui::button(scene, name, parent, anchor, position, size, text, ui::kButton, kButtonFont);
}

Toggle* toggle(Scene& scene, const char* name, Entity* parent, Vec2 position, const char* text) {
    return ui::switchBox(scene, name, parent, {0, 1}, position, {320, 52}, text, 30);
}

/// Four arrow marks around the centre of a stick: what direction-buttons mode shows in place of the knob.
Entity* directionButtons(Scene& scene, const char* name, Entity* stick) {
    Entity* panel = area(scene, name, stick, {0, 0}, {1, 1});
    constexpr float r = 88;
    const std::array<Vec2, 4> at{Vec2{0, r}, Vec2{0, -r}, Vec2{r, 0}, Vec2{-r, 0}};
    for (Vec2 p : at)
        image(widget(scene, "Arrow", panel, {0.5f, 0.5f}, p, {64, 64}), kStickKnob, false);
    return panel;
}

MoveJoystick* buildMoveStick(Scene& scene, Entity* root) {
    Entity* e = area(scene, "MoveStick", root, {0, 0}, {0.4f, 0.6f});
    image(e, kClear, true);
    Entity* back = widget(scene, "Background", e, {0, 0}, {190, 190}, kStickSize);
    image(back, kStickBack, false);
    Entity* handle = widget(scene, "Handle", back, {0.5f, 0.5f}, {}, kKnobSize);
    image(handle, kStickKnob, false);
    Entity* buts = directionButtons(scene, "Buts", back);
    auto* stick = e->add<MoveJoystick>();
    stick->background.reset(back->get<RectTransform>());
    stick->handle.reset(handle->get<RectTransform>());
    stick->buts.reset(buts->get<RectTransform>());
    stick->deadZone = 0.1f;
    return stick;
}

Jost* buildLookJoystick(Scene& scene, Entity* root) {
    Entity* e = area(scene, "LookJoystick", root, {0.6f, 0}, {1, 0.6f});
    image(e, kClear, true);
    // The stick is the area's first child and its knob the stick's first child: Jost finds them so.
    Entity* stick = widget(scene, "Stick", e, {1, 0}, {-190, 190}, kStickSize);
    image(stick, kStickBack, true);
    image(widget(scene, "Knob", stick, {0.5f, 0.5f}, {}, kKnobSize), kStickKnob, false);
    Entity* buttons = directionButtons(scene, "Buttons", stick);
    auto* jost = e->add<Jost>();
    jost->joystickRect.reset(stick->get<RectTransform>());
    jost->butsCtrl.reset(buttons);
    return jost;
}

/// The look joystick's three switches and the movement stick's direction-buttons switch, in a column on the
/// left under the HUD's statistics and above the movement stick, clear of the weapon bar at any width.
Toggle* buildSwitches(Scene& scene, Entity* root, Jost& jost, MoveJoystick& stick) {
    Entity* panel = area(scene, "Switches", root, {0, 0}, {1, 1});
    jost.jostTgl.reset(toggle(scene, "FixedStick", panel, {180, -300}, "Fixed look stick"));
    jost.fixJostPosTgl.reset(toggle(scene, "TouchOffset", panel, {180, -357}, "Look stick offset"));
    jost.butsCtrlTgl.reset(toggle(scene, "LookButtons", panel, {180, -414}, "Look buttons"));
    Toggle* moveButtons = toggle(scene, "MoveButtons", panel, {180, -471}, "Move buttons");
    Ref<Jost> j(&jost);
    jost.jostTgl->onValueChanged.addListener(jost, [j](bool on) { j->FixJost(on); });
    jost.fixJostPosTgl->onValueChanged.addListener(jost, [j](bool on) { j->FixPos(on); });
    jost.butsCtrlTgl->onValueChanged.addListener(jost, [j](bool on) { j->ButtonController(on); });
    Ref<MoveJoystick> s(&stick);
    moveButtons->onValueChanged.addListener(stick, [s](bool on) { s->SetButsControl(on); });
    return moveButtons;
}

Entity* buildTutorial(Scene& scene, Entity* root) {
    Entity* panel = widget(scene, "Tutorial", root, kBottomCentre, {0, kFirstStepsFloor + 100}, {1000, 200});
    image(panel, kPanel, true);
    auto* tutorial = panel->add<Tutorial>();
    tutorial->tutorialName = kControlsTutorialName;
    const std::array<const char*, 4> steps{
        "Aim: drag on the screen or hold the right stick to turn the camera. "
        "Your shots go where the cross-hair points.",
        "Fire: click on the scene, press Space or tap the fire button to launch the armed weapon at the "
        "cross-hair.",
        "Change weapon: open the weapon menu (Tab) and pick a rocket, a charge or a hazard; 1 to 9 pick "
        "one of the pack at once.",
        "Menu: tap the pause button, or press Escape, for the settings and the maps."};
    for (size_t i = 0; i < steps.size(); ++i) {
        Entity* step = area(scene, "Step" + std::to_string(i), panel, {0, 0.35f}, {1, 1});
        label(scene, step, steps[i], 30, TextAlignment::MiddleCenter);
        tutorial->steps.emplace_back(step);
    }
    Button* back = button(scene, "Back", panel, {0, 0}, {110, 40}, {180, 60}, "Back");
    Button* next = button(scene, "Next", panel, {1, 0}, {-110, 40}, {180, 60}, "Next");
    Button* skip = button(scene, "Skip", panel, {0.5f, 0}, {0, 40}, {180, 60}, "Skip");
    tutorial->backButton.reset(&back->entity());
    Ref<Tutorial> t(tutorial);
    back->onClick.addListener(*tutorial, [t] { t->PreviusStep(); });
    next->onClick.addListener(*tutorial, [t] { t->NextStep(); });
    skip->onClick.addListener(*tutorial, [t] { t->FinishTutorial(); });
    return panel;
}

/// The first-start hint; its button dismisses it for good and brings up the tutorial.
Entity* buildHint(Scene& scene, Entity* root, PlayerController& player, Entity* tutorial) {
    Entity* hint = widget(scene, "Hint", root, kBottomCentre, {0, kFirstStepsFloor + 165}, {1000, 330});
    image(hint, kPanel, true);
    Entity* text = area(scene, "Text", hint, {0.05f, 0.3f}, {0.95f, 1});
    label(scene, text,
          "Welcome! Drag anywhere to look around, move with W A S D (or the left stick), and click on the "
          "scene or press Space to fire where the crosshair points.",
          34, TextAlignment::MiddleCenter);
    Button* ok = button(scene, "Ok", hint, {0.5f, 0}, {0, 60}, {240, 80}, "OK");
    Ref<PlayerController> p(&player);
    Ref<Entity> h(hint), t(tutorial);
    ok->onClick.addListener(player, [p, h, t] {
        p->TutorEnd();
        if (h) h->setActive(false);
        if (t) t->setActive(true);
    });
    return hint;
}

template <class T> T* reuseOrAdd(Entity* e) {
    if (T* existing = e->get<T>()) return existing;
    return e->add<T>();
}

} // namespace

Entity* buildControlsRig(Scene& scene, Entity* playerRig, Entity* canvas) {
    scene.beginBuild();
    Entity* root = area(scene, "Controls", canvas, {0, 0}, {1, 1});
    Entity* lookArea = area(scene, "LookArea", root, {0, 0}, {1, 1});
    image(lookArea, kClear, true);
    MoveJoystick* stick = buildMoveStick(scene, root);
    Jost* jost = buildLookJoystick(scene, root);
    Toggle* moveButtons = buildSwitches(scene, root, *jost, *stick);
    auto* layout = root->add<TouchLayout>();
    for (Entity* e : {&stick->entity(), &jost->entity(), moveButtons->entity().transform().parent()})
        layout->touchOnly.emplace_back(e);

    auto* look = reuseOrAdd<LookRotator>(playerRig);
    look->js.reset(jost);
    lookArea->add<UIRotator>()->lr.reset(look);
    auto* joy = playerRig->add<JoyController>();
    joy->speed = kMoveStickSpeed;
    joy->jostick.reset(stick);
    joy->butsControl.reset(moveButtons);
    auto* keys = playerRig->add<AxisMover>();
    keys->speed = kKeyMoveSpeed;
    keys->activeWith.reset(root);

    Entity* tutorial = buildTutorial(scene, root);
    auto* player = playerRig->add<PlayerController>();
    player->tutor.reset(buildHint(scene, root, *player, tutorial));
    // The tutorial waits behind the hint until the player has dismissed it.
    tutorial->setActive(PrefStore::current().getInt(prefkey::kTut, 0) == 1);
    scene.endBuild();
    return root;
}

namespace {

void buildControlsScene(Scene& scene) {
    buildPlainYard(scene);

    Entity* player = scene.createEntity("Player");
    player->setTag("Player");
    player->transform().setPosition({0, 3, -12});
    player->add<Camera>();
    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();
    // A scene for trying the touch controls shows them on any machine.
    Input::of(scene).noteTouchScreen();
    buildControlsRig(scene, player, canvas);
}

const bool kRegistered = [] {
    SceneDirector::registerScene("controls", -1, buildControlsScene);
    return true;
}();

} // namespace
} // namespace destruct
