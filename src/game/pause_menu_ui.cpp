// The pause menu's frame, side buttons, confirmations, music, screen effects and stick looks, and the
// "pausemenu" scene that shows the menu and the HUD on their own.
#include "game/pause_menu_ui.h"

#include "controls/look_rotator.h"
#include "controls/move_joystick.h"
#include "game/controls_rig.h"
#include "game/hud_ui.h"
#include "game/plain_yard.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen_effect.h"
#include "platform/scene/director.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "settings/scenesettings.h"
#include "ui/fps_shower.h"
#include "ui/language_manager.h"
#include "ui/menu_pages.h"
#include "ui/mus_volume.h"
#include "ui/pausepress.h"
#include "ui/widget_builder.h"
#include "weapons/slite.h"

#include <array>

namespace destruct {

using namespace ui;

namespace {

// Assembles the pause menu out of code-made widgets and wires each one to a handler on a single
// PauseMenu component. buildPauseMenu is the entry: it creates the root and the menu, stores
// references to the player's parts, the pages, the music and the effects in PauseMenu, then hides
// the menu. Lookups go through the canvas and the player rig, so the touch controls must already
// exist when it runs. The "pausemenu" scene at the end keeps that order around a plain yard and is
// registered during static initialisation.
constexpr char kMusicClip[] = "music/loop";
// Ten buttons that fit the side column of a 4:3 window and the height of a 21:9 one.
constexpr Vec2 kSideSize{300, 64};
// Offsets from the top of the column, downwards. Button i sits at -150 - 74 * i, so the tenth is
// at -816, and a 64 high button leaves a gap of 10 before the next.
constexpr float kSideTop = -150, kSideStep = 74;

// Binds a button to a PauseMenu member function. The listener captures a Ref instead of the raw
// reference and tests it at click time, so a click does nothing once the Ref yields null.
void onClick(Button* b, PauseMenu& menu, void (PauseMenu::*handler)()) {
    Ref<PauseMenu> pm(&menu);
    b->onClick.addListener(menu, [pm, handler] {
        if (PauseMenu* m = pm.get()) (m->*handler)();
    });
}

// Draws the table below from top to bottom, so the order of the entries is the order on screen. A
// new entry needs a name, a caption and a handler, plus a look at whether another 74 units still
// fit the height.
void buildSideButtons(Scene& scene, Entity* menuEntity, PauseMenu& menu) {
    struct Side {
        const char* name;
        const char* text;
        void (PauseMenu::*handler)();
    };
    const std::array<Side, 10> sides{{
        {"Continue", "Continue", &PauseMenu::Contin},
        {"Maps", "Maps", &PauseMenu::Maps},
        {"Weapons", "Weapons", &PauseMenu::Weaponry},
        {"GameSettings", "Game settings", &PauseMenu::GameSettings},
        {"GraphicSettings", "Graphics", &PauseMenu::GraphicSettings},
        {"Help", "Help", &PauseMenu::Help},
        {"Restart", "Restart scene", &PauseMenu::ReScene},
        {"MoreGames", "More games", &PauseMenu::GamePage},
        {"MainMenu", "Main menu", &PauseMenu::confmenu},
        {"Quit", "Quit", &PauseMenu::confdesk},
    }};
    // The column takes the left fifth of the menu; the pages start at the same 0.2, so a change to
    // one edge needs the other changed too.
    Entity* column = area(scene, "Side", menuEntity, {0, 0}, {0.2f, 1});
    for (size_t i = 0; i < sides.size(); ++i) {
        Vec2 at{0, kSideTop - kSideStep * float(i)};
        // The first entry alone gets the accent colour, whatever it is, so moving Continue down
        // the table would pass the accent to another button.
        Color c = i == 0 ? kButton : kQuiet;
        onClick(button(scene, sides[i].name, column, {0.5f, 1}, at, kSideSize, sides[i].text, c), menu,
                sides[i].handler);
    }
}

/// A centred question with yes and no; hidden until its side button asks.
Entity* buildConfirmation(Scene& scene, Entity* menuEntity, const char* name, const char* question,
                          PauseMenu& menu, void (PauseMenu::*yes)()) {
    Entity* panel = widget(scene, name, menuEntity, {0.5f, 0.5f}, {0, 0}, {760, 300});
    image(panel, {0.12f, 0.12f, 0.16f, 0.98f}, true);
    label(scene, area(scene, "Question", panel, {0.05f, 0.5f}, {0.95f, 0.95f}), question, 36);
    // The two buttons are 340 apart and 280 wide, which leaves 60 between them. Yes runs the
    // handler passed in, while No runs the same cancle handler for both confirmations.
    onClick(button(scene, "Yes", panel, {0.5f, 0}, {-170, 80}, {280, 90}, "Yes"), menu, yes);
    onClick(button(scene, "No", panel, {0.5f, 0}, {170, 80}, {280, 90}, "No", kQuiet), menu,
            &PauseMenu::cancle);
    panel->setActive(false);
    return panel;
}

FPSshower* buildFrameRate(Scene& scene, Entity* menuEntity) {
    Entity* holder = widget(scene, "FrameRate", menuEntity, {1, 1}, {-120, -40}, {200, 50});
    auto* shower = holder->add<FPSshower>();
    shower->fpsT.reset(label(scene, holder, "FPS:", 26, TextAlignment::MiddleRight));
    return shower;
}

AudioSource* buildMusic(Scene& scene) {
    // Created without a parent, so hiding the menu does not switch the music's entity off with it.
    Entity* music = scene.createEntity("Music");
    auto* source = music->add<AudioSource>();
    source->clip = kMusicClip;
    source->group = AudioSource::kMusicGroup;
    source->loop = true;
    source->playOnAwake = true;
    // Takes the music volume once, as it stands at build time; the settings record therefore has
    // to be in the scene earlier if it is to have a say in the starting level.
    source->volume = scenesettings::MscV;
    music->add<MusVolume>();
    return source;
}

/// The scene's effect of that kind, or a new one on an entity of its own.
Entity* screenEffect(Scene& scene, const char* effect, const char* name) {
    // Matches on the effect's kind, not on the entity's name, and the first match wins. Reusing it
    // keeps a second copy of the same effect out of the scene; `name` matters just when a new
    // entity is made.
    for (ScreenEffect* e : scene.findAll<ScreenEffect>(true))
        if (e->effect == effect) return &e->entity();
    Entity* e = scene.createEntity(name);
    e->add<ScreenEffect>()->effect = effect;
    return e;
}

/// How the movement stick looks in each mode: the fixed stick alone, or the area a touch may start in.
void buildStickLooks(Scene& scene, MoveJoystick& stick, PauseMenu& menu) {
    // The order of the entries in jostickVarious is fixed by this function: 0 Fixed, 1 Floating, 2
    // Dynamic. Fixed is an empty area that adds nothing to the stick's own picture, but it has to
    // be there to keep the other two at their positions.
    Entity* looks = area(scene, "StickLooks", &stick.entity(), {0, 0}, {1, 1});
    menu.jostickVarious.emplace_back(area(scene, "Fixed", looks, {0, 0}, {1, 1}));
    const char* hints[] = {"Touch here to move", "Touch and drag to move"};
    const char* names[] = {"Floating", "Dynamic"};
    for (int i = 0; i < 2; ++i) {
        Entity* look = area(scene, names[i], looks, {0, 0}, {1, 1});
        image(look, {1, 1, 1, 0.06f}, false);
        label(scene, area(scene, "Hint", look, {0, 0}, {1, 0.2f}), hints[i], 26);
        menu.jostickVarious.emplace_back(look);
    }
    menu.jostick.reset(&stick);
}

// Looks parts up by entity name, "Controls" directly from the canvas and "Body" from the rig, so
// renaming either breaks the link without a compile error. With no launcher under the rig, `gun`
// is left as it was.
void findPlayerParts(Entity* canvas, Entity* playerRig, PauseMenu& menu) {
    menu.Player.reset(playerRig);
    menu.controls.reset(canvas->find("Controls"));
    menu.body.reset(playerRig->find("Body"));
    if (SLite* launcher = playerRig->getInChildren<SLite>(true)) menu.gun.reset(&launcher->entity());
}

} // namespace

Entity* buildPauseMenu(Scene& scene, Entity* canvas, Entity* playerRig) {
    scene.beginBuild();
    // Two nested entities: Pausepress sits on the root, which stays active, and PauseMenu on the
    // child that is shown and hidden. With both on one entity, hiding the menu would switch off
    // the component that has to open it again.
    Entity* root = area(scene, "PauseMenuRoot", canvas, {0, 0}, {1, 1});
    auto* press = root->add<Pausepress>();
    Entity* menuEntity = area(scene, "PauseMenu", root, {0, 0}, {1, 1});
    image(menuEntity, kBackdrop, true);
    auto* menu = menuEntity->add<PauseMenu>();
    press->menu.reset(menuEntity);
    menu->pausepresser.reset(root);
    findPlayerParts(canvas, playerRig, *menu);

    Entity* title = widget(scene, "Title", menuEntity, {0.1f, 1}, {0, -80}, {360, 90});
    label(scene, title, "Paused", 60)->fontStyle = FontStyle::Bold;
    buildSideButtons(scene, menuEntity, *menu);
    Entity* content = area(scene, "Pages", menuEntity, {0.2f, 0.04f}, {0.99f, 0.9f});
    image(content, kPanel, true);
    menu->game.reset(buildGamePage(scene, content, *menu));
    menu->graph.reset(buildGraphicsPage(scene, content, *menu));
    menu->Prosettings.reset(buildCustomPanel(scene, content, *menu));
    menu->help.reset(buildHelpPage(scene, content));
    // Built after the pages, so the questions are drawn over them.
    menu->deskquite.reset(
        buildConfirmation(scene, menuEntity, "QuitConfirm", "Quit the game?", *menu, &PauseMenu::desk));
    menu->menuquite.reset(buildConfirmation(scene, menuEntity, "MenuConfirm", "Leave for the main menu?",
                                            *menu, &PauseMenu::menu));
    buildFrameRate(scene, menuEntity);
    menu->Ms.reset(buildMusic(scene));
    menu->ambientOcclusion.reset(screenEffect(scene, "ambientOcclusion", "Ambient Occlusion"));
    menu->vignette.reset(screenEffect(scene, "vignette", "Vignette"));
    menu->blurEffect.reset(screenEffect(scene, "blur", "Blur"));
    // Without a movement stick on the canvas, `jostick` stays unset and `jostickVarious` stays
    // empty, so code that uses them has to allow for that.
    if (auto* stick = canvas->getInChildren<MoveJoystick>(true)) buildStickLooks(scene, *stick, *menu);
    // Hidden after the whole tree is filled in, and the HUD is linked after that, once there is a
    // menu to link to.
    menuEntity->setActive(false);
    linkHudAndMenu(scene);
    scene.endBuild();
    return root;
}

namespace {

/// The menu and the HUD over a plain yard, with the touch controls: for trying the screens on their own.
void buildPauseMenuScene(Scene& scene) {
    // Comes first because it adds the settings record, and the camera below reads its field of
    // view from scenesettings.
    buildPlainYard(scene);
    scene.createEntity("Languages")->add<LanguageManager>();
    Entity* player = scene.createEntity("Player");
    player->setTag("Player");
    player->transform().setPosition({0, 3, -12});
    Entity* camera = scene.createEntity("Main Camera", player);
    camera->setTag("MainCamera");
    camera->add<Camera>()->fieldOfView = scenesettings::FOV;
    camera->add<AudioListener>();
    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();
    // A scene for trying the touch controls shows them on any machine.
    Input::of(scene).noteTouchScreen();
    // The controls and the HUD go before the pause menu, which searches the canvas for the stick
    // and the controls and has to be drawn over both.
    buildControlsRig(scene, player, canvas);
    buildHud(scene, canvas, player);
    buildPauseMenu(scene, canvas, player);
}

// The initialiser does the registering, so no other code has to call it; the constant itself
// carries no information. It works as long as this object file is linked into the program.
const bool kRegistered = [] {
    SceneDirector::registerScene("pausemenu", -1, buildPauseMenuScene);
    return true;
}();

} // namespace
} // namespace destruct
