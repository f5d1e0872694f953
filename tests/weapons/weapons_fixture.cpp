// Weapons fixture implementation.
#include "weapons/weapons_fixture.h"
#include "support/test_paths.h"

#include "controls/mouse_look_rotator.h"
#include "game/content.h"
#include "game/weapon_menu_ui.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace destruct::test {

void WeaponsTest::SetUpTestSuite() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (auto& e : loadContent(sourcePath("/assets")))
        ADD_FAILURE() << e;
}

WeaponsTest::WeaponsTest() {
    // Class-wide values outlive scenes: every test starts from the stored (absent) scatter.
    scenesettings::Scat = 0;
    // The stored speed's easing, started before the fixture chose instant changes, would keep setting the
    // step.
    ss().speedChanging = false;
    // Without a pause menu the weapon menu remembers the game speed itself.
    Weaponer::readGams = nullptr;
    Weaponer::writeGams = nullptr;
}

SLite& WeaponsTest::launcher(Vec3 eye) {
    scene().beginBuild();
    eye_ = entity("Main Camera", eye);
    eye_->add<Camera>();
    eye_->add<MouseLookRotator>();
    auto* sl = attachLauncher(scene(), eye_)->get<SLite>();
    sl->bombsT.reset(entity("Bombs")->add<Text>());
    scene().endBuild();
    frames(1);
    return *sl;
}

void WeaponsTest::aimAt(Vec3 point) {
    eye_->transform().setRotation(Quat::lookRotation(point - eye_->transform().position()));
}

Weaponer& WeaponsTest::menu() {
    scene().beginBuild();
    Entity* rig = entity("Player", {0, 12, -10});
    rig->setTag("Player");
    eye_ = entity("Main Camera", {0, 12, -10}, rig);
    eye_->add<Camera>();
    attachLauncher(scene(), eye_);
    canvas_ = entity("Canvas");
    canvas_->add<Canvas>();
    canvas_->add<RectTransform>()->stretchToParent();
    buildWeaponMenu(scene(), canvas_, rig);
    scene().endBuild();
    frames(1);
    return *Weaponer::W;
}

const Template& WeaponsTest::shipped(const std::string& name) {
    const Template* t = TemplateLibrary::global().find(name);
    if (!t) throw std::runtime_error("no template " + name);
    return *t;
}

Entity* WeaponsTest::spawn(const std::string& name, Vec3 pos, Quat rot) {
    return scene().instantiate(shipped(name), pos, rot);
}

std::string WeaponsTest::counter() {
    Text* t = SLite::SL ? SLite::SL->bombsT.get() : nullptr;
    return t ? t->text : "";
}

} // namespace destruct::test
