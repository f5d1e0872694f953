// Pause menu fixture implementation.
#include "ui/menu_fixture.h"

#include "destruction/debrie_set.h"
#include "platform/input/input.h"

namespace destruct::test {

// Helpers for the menu tests: one places a half-size tagged box, the other touches a widget at its
// centre and runs two frames, so the scene moves on with every tap.
Entity* MenuTest::fragment(Vec3 pos) {
    Entity* e = entity("Piece", pos);
    e->setTag("Debries");
    e->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    e->add<BoxCollider>();
    e->add<DebrieSet>();
    return e;
}

void MenuTest::tap(Entity* e) {
    // On failure this leaves only tap(); the calling test continues.
    ASSERT_TRUE(e && e->get<RectTransform>());
    Vec2 at = e->get<RectTransform>()->screenRect().center();
    Input::of(scene()).pushTouch(TouchAction::Down, at);
    frames(1);
    Input::of(scene()).pushTouch(TouchAction::Up, at);
    frames(1);
}

} // namespace destruct::test
