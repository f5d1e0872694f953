// EditorShortcuts: the desktop habits of build mode: clicks place and delete, keys turn, undo, copy, save.
#include "builder/editor_shortcuts.h"

#include "builder/builder.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/selectable.h"

#include <cmath>
#include <functional>
#include <map>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(EditorShortcuts);

bool EditorShortcuts::apply(Builder& b, const std::string& chord) {
    static const std::map<std::string, std::function<void(Builder&)>> kActions = {
        {"r", [](Builder& x) { x.RotateByAxis(0); }},
        {"t", [](Builder& x) { x.RotateByAxis(1); }},
        {"y", [](Builder& x) { x.RotateByAxis(2); }},
        {"ctrl+z", [](Builder& x) { x.Undo(); }},
        {"ctrl+shift+z", [](Builder& x) { x.Redo(); }},
        {"ctrl+y", [](Builder& x) { x.Redo(); }},
        {"ctrl+c", [](Builder& x) { x.CopySelection(); }},
        {"ctrl+v", [](Builder& x) { x.LoadMapFromClipBoard(); }},
        {"ctrl+s", [](Builder& x) { x.SaveMap(); }},
    };
    auto it = kActions.find(chord);
    if (it == kActions.end()) return false;
    it->second(b);
    return true;
}

bool EditorShortcuts::onInterface(Builder& b, Vec2 screen) {
    // Clicks on controls and on the editor's panels are theirs; the look areas over the view are not.
    Entity* top = hitTest(*scene(), screen);
    if (!top) return false;
    if (top->getInParent<Selectable>()) return true;
    return b.menuBuild && (top == b.menuBuild.get() || top->transform().isChildOf(*b.menuBuild));
}

bool EditorShortcuts::shiftHeld(const Input& in) {
    return in.keyHeld("left shift") || in.keyHeld("right shift") || in.keyHeld("shift");
}

void EditorShortcuts::moveSelection(Builder& b, const Input& in) {
    if (in.keyPressed("delete")) b.DeleteSelection();
    if (b.selectionCount() == 0) return;
    static constexpr struct {
        const char* key;
        int dx, dz;
    } kArrows[] = {{"left", -1, 0}, {"right", 1, 0}, {"up", 0, 1}, {"down", 0, -1}};
    for (const auto& a : kArrows)
        if (in.keyPressed(a.key)) b.MoveSelection(a.dx, a.dz);
}

void EditorShortcuts::followDrag(Builder& b, Input& in) {
    // Pixels a press may move and still be a click, as the desktop counts them.
    constexpr float kClickSlop = 8;
    for (const Touch& t : in.touches()) {
        if (t.fingerId != kMouseLeftFinger) continue;
        if (t.phase == TouchPhase::Began) {
            drag_.reset();
            if (in.touchScreen() || onInterface(b, t.position)) continue;
            in.setPointer(t.position);
            b.trackAim();
            if (!b.HitInfo || b.previewPosition().y < Builder::kPlacementHeight) continue;
            const bool selecting = shiftHeld(in);
            drag_ = Drag{t.position, selecting ? b.aimedCell() : b.previewPosition(), selecting};
            in.claim(t.fingerId);
        } else if (drag_ && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)) {
            const Drag d = *drag_;
            drag_.reset();
            if (t.phase == TouchPhase::Canceled) continue;
            if (d.selecting) {
                in.setPointer(t.position);
                b.trackAim();
                b.SelectArea(d.fromCell, b.aimedCell());
                continue;
            }
            if (std::abs(t.position.x - d.pressedAt.x) + std::abs(t.position.y - d.pressedAt.y) < kClickSlop)
                continue; // a click, which places one block
            in.setPointer(t.position);
            b.trackAim();
            b.FillArea(d.fromCell, b.previewPosition());
        }
    }
}

void EditorShortcuts::update() {
    Builder* b = Builder::B.get();
    if (!b || !b->enabled()) return;
    Input& in = Input::of(*scene());
    // Escape backs out of an open panel or dialog first; with none open it is the game's back key.
    if (in.cancelDown() && b->BackOutOfPanel()) in.consumeCancel();
    for (const std::string& chord : in.keysDown())
        apply(*b, chord);
    followDrag(*b, in);
    moveSelection(*b, in);
    for (const Input::Click& c : in.clicks()) {
        if (onInterface(*b, c.position) || shiftHeld(in)) continue; // a Shift click selects
        b->trackAim(); // the click's own point, even when the pointer moved since the last update
        if (c.button == 1) b->SpawnBox();
        if (c.button == 3) b->DeleteBox();
    }
}

} // namespace destruct
