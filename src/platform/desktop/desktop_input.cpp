// SDL events to touches (mouse and screen), the wheel, named keys, WASD and arrow axes and the back key.
#include "platform/desktop/desktop_input.h"

#include "platform/input/input.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace destruct {

namespace {

/// Pixels a press may move and still count as a click.
constexpr float kClickSlop = 8;

/// Letter keys as chords with their modifiers ("ctrl+shift+z"), for shortcuts.
void pushChord(Input& in, const SDL_Keysym& key) {
    // Works from scancodes, the physical key positions, which run without gaps from A to Z; C is 2
    // past A and gives 'c'. The modifier order is fixed, so a combination has one spelling.
    if (key.scancode < SDL_SCANCODE_A || key.scancode > SDL_SCANCODE_Z) return;
    std::string chord;
    if (key.mod & KMOD_CTRL) chord += "ctrl+";
    if (key.mod & KMOD_SHIFT) chord += "shift+";
    chord += char('a' + (key.scancode - SDL_SCANCODE_A));
    in.pushChord(chord);
}

} // namespace

// Every size is kept at 1 or more, so fromPoints never divides by zero when a window reports no
// area.
void DesktopInput::setWindowSize(int pointW, int pointH, int pixelW, int pixelH) {
    pointW_ = std::max(pointW, 1);
    pointH_ = std::max(pointH, 1);
    pixelW_ = std::max(pixelW, 1);
    pixelH_ = std::max(pixelH, 1);
}

// On a window of 800 x 600 points and 1600 x 1200 pixels, the point (100, 50) becomes (200, 1100).
Vec2 DesktopInput::fromPoints(float x, float y) const {
    // SDL counts from the top left in points; touches are pixels from the bottom left.
    return {x * float(pixelW_) / float(pointW_), float(pixelH_) - y * float(pixelH_) / float(pointH_)};
}

// Gives an SDL finger a small number that it keeps until its entry is erased. If numbers 1 and 3
// are taken, a new finger gets 2. An unknown finger is added to the map, so handleFinger filters
// out strays first.
int DesktopInput::fingerFor(int64_t sdlFinger) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second.id;
    int id = 1; // the lowest number no finger holds
    // Rescans all fingers after each increase, since the map is ordered by SDL id and not by our
    // numbers.
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [k, f] : fingers_)
            taken = taken || f.id == id;
        if (taken) ++id;
    }
    fingers_[sdlFinger] = {id, {}};
    return id;
}

// pointerFree and keysFree only hold back new presses, hovering and the wheel; whatever was
// already pressed still gets its moves and release.
void DesktopInput::handle(const SDL_Event& e, Scene& scene, bool pointerFree, bool keysFree) {
    Input& in = Input::of(scene);
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        handleMouse(e, in, pointerFree);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(e.type, e.tfinger, in, pointerFree);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.type == SDL_KEYDOWN, e.key, scene, keysFree);
        break;
    default:
        break;
    }
}

void DesktopInput::handleMouse(const SDL_Event& e, Input& in, bool pointerFree) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        bool* down = buttonDown(e.button.button);
        // SDL also turns touches into mouse events; those are dropped because handleFinger already
        // reports the touch. Other buttons and a repeated press of a held one are ignored too.
        if (e.button.which == SDL_TOUCH_MOUSEID || !down || *down || !pointerFree) break;
        *down = true;
        mouseAt_ = fromPoints(float(e.button.x), float(e.button.y));
        // The release is compared with this position by horizontal plus vertical distance: 4 and 3
        // pixels make 7 and count as a click, 4 and 4 make 8 and do not.
        pressAt_ = mouseAt_;
        in.pushTouch(TouchAction::Down, mouseAt_, fingerOf(e.button.button));
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (pointerFree) in.setPointer(fromPoints(float(e.motion.x), float(e.motion.y)));
        // A drag goes on without asking pointerFree, so it does not freeze when it passes over an
        // overlay. With both buttons held, each sends its own move.
        if (!leftDown_ && !rightDown_) break;
        mouseAt_ = fromPoints(float(e.motion.x), float(e.motion.y));
        if (leftDown_) in.pushTouch(TouchAction::Move, mouseAt_, kMouseLeftFinger);
        if (rightDown_) in.pushTouch(TouchAction::Move, mouseAt_, kMouseRightFinger);
        break;
    case SDL_MOUSEBUTTONUP: {
        bool* down = buttonDown(e.button.button);
        if (e.button.which == SDL_TOUCH_MOUSEID || !down || !*down) break;
        *down = false; // a press that began is always ended, even over an overlay
        Vec2 at = fromPoints(float(e.button.x), float(e.button.y));
        in.pushTouch(TouchAction::Up, at, fingerOf(e.button.button));
        // A press released where it began is a click as well as a tap; a drag to look is not.
        if (std::abs(at.x - pressAt_.x) + std::abs(at.y - pressAt_.y) < kClickSlop)
            in.pushClick(e.button.button == SDL_BUTTON_LEFT ? 1 : 3, at);
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID || !pointerFree) break;
        // A flipped wheel reports its direction reversed, so the sign is turned back.
        in.pushWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -float(e.wheel.y) : float(e.wheel.y));
        break;
    default:
        break;
    }
}

void DesktopInput::handleFinger(uint32_t type, const SDL_TouchFingerEvent& f, Input& in, bool pointerFree) {
    if (type == SDL_FINGERDOWN && !pointerFree) return;
    bool known = fingers_.count(f.fingerId) != 0;
    // A finger whose press was refused is not in the map, so its later moves and release are
    // dropped rather than starting a touch halfway.
    if (type != SDL_FINGERDOWN && !known) return;
    int id = fingerFor(f.fingerId);
    // SDL gives finger positions as fractions of the window from the top left: (0.25, 0.25) on
    // 1600 x 1200 pixels becomes (400, 900).
    Vec2 p{f.x * float(pixelW_), (1 - f.y) * float(pixelH_)};
    TouchAction a = type == SDL_FINGERDOWN ? TouchAction::Down
                    : type == SDL_FINGERUP ? TouchAction::Up
                                           : TouchAction::Move;
    // Kept so that releaseAll can cancel the touch where it was last seen.
    fingers_[f.fingerId].at = p;
    in.noteTouchScreen();
    in.pushTouch(a, p, id);
    // Erased only after the Up is sent; the number is then free for the next finger.
    if (a == TouchAction::Up) fingers_.erase(f.fingerId);
}

void DesktopInput::handleKey(bool down, const SDL_KeyboardEvent& k, Scene& scene, bool keysFree) {
    if (down && !keysFree) return; // releases always count, so no key sticks
    Input& in = Input::of(scene);
    // Scancodes name positions, so the movement keys stay in the same place on any keyboard
    // layout.
    switch (k.keysym.scancode) {
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_LEFT:
        left_ = down;
        break;
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_RIGHT:
        right_ = down;
        break;
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_UP:
        up_ = down;
        break;
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_DOWN:
        down_ = down;
        break;
    case SDL_SCANCODE_ESCAPE:
        if (down && !k.repeat) in.pressCancel();
        break;
    default:
        break;
    }
    // Auto-repeat is filtered out, so holding a key gives one down and one up. Unlike the chords,
    // the name follows the layout's keycode.
    if (!k.repeat) pushNamedKey(in, k.keysym.sym, down);
    if (down && !k.repeat) pushChord(in, k.keysym);
    applyAxes(scene);
}

// Returns the flag itself so that callers can both test and set it; null marks a button that is
// not tracked.
bool* DesktopInput::buttonDown(uint8_t button) {
    if (button == SDL_BUTTON_LEFT) return &leftDown_;
    if (button == SDL_BUTTON_RIGHT) return &rightDown_;
    return nullptr;
}

// Anything but the right button counts as left, so callers rule out other buttons with buttonDown
// first.
int DesktopInput::fingerOf(uint8_t button) {
    return button == SDL_BUTTON_RIGHT ? kMouseRightFinger : kMouseLeftFinger;
}

void DesktopInput::pushNamedKey(Input& in, int32_t keycode, bool down) {
    std::string name = SDL_GetKeyName(SDL_Keycode(keycode));
    if (name.empty()) return;
    // Lower case makes names uniform: "Left Shift" becomes "left shift".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // held_ pairs each release with a press that was passed on, and tells releaseAll which keys
    // still need a release.
    if (down)
        held_.insert(name);
    else if (!held_.erase(name))
        return; // a key that went down while the console had the keyboard
    in.pushKey(name, down);
}

void DesktopInput::applyAxes(Scene& scene) const {
    Input& in = Input::of(scene);
    // Opposite keys cancel out: right alone gives 1, left alone -1, both together 0.
    in.setAxis("Horizontal", float(int(right_) - int(left_)));
    in.setAxis("Vertical", float(int(up_) - int(down_)));
}

// Ends everything still pressed. Touches get Cancel rather than Up and no click is sent, so an
// interrupted press is not taken for a finished one.
void DesktopInput::releaseAll(Scene& scene) {
    Input& in = Input::of(scene);
    if (leftDown_) in.pushTouch(TouchAction::Cancel, mouseAt_, kMouseLeftFinger);
    if (rightDown_) in.pushTouch(TouchAction::Cancel, mouseAt_, kMouseRightFinger);
    for (const std::string& name : held_)
        in.pushKey(name, false);
    held_.clear();
    for (auto& [sdl, f] : fingers_)
        in.pushTouch(TouchAction::Cancel, f.at, f.id);
    // Cleared only after the events above, which read these flags and the finger map; applyAxes
    // then sends zero for both axes.
    leftDown_ = rightDown_ = false;
    fingers_.clear();
    left_ = right_ = up_ = down_ = false;
    applyAxes(scene);
}

} // namespace destruct
