// Console commands that feed input headless: touches, the mouse, the wheel, keys, axes, the clipboard.
#include "platform/input/clipboard.h"
#include "platform/input/input.h"
#include "platform/input/system_language.h"
#include "platform/scene/console.h"
#include "platform/scene/reflection.h"

#include <optional>
#include <string_view>

namespace destruct {

namespace {

using ojson = nlohmann::ordered_json;

/// "down", "move" or "up" as a pointer's action; empty for anything else.
std::optional<TouchAction> touchAction(const std::string& word) {
    if (word == "down") return TouchAction::Down;
    if (word == "move") return TouchAction::Move;
    if (word == "up") return TouchAction::Up;
    // TouchAction::Cancel has no word here, so neither `touch` nor `mouse` can send one. Matching
    // is exact, so "Down" is refused too, and each caller names its own command in the error.
    return std::nullopt;
}

// Both coordinates and the ID are parsed before the Input is reached, so a bad number ends in the
// catch with nothing queued and no touch screen noted.
void cmdTouch(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 3 || a.size() > 4) return con.error("usage: touch down|move|up X Y [ID]");
    std::optional<TouchAction> action = touchAction(a[0]);
    if (!action) return con.error("touch: expected down, move or up, got \"" + a[0] + "\"");
    try {
        Vec2 p{detail::parseArg<float>(a[1]), detail::parseArg<float>(a[2])};
        // Without an ID the finger is 0, which is also kMouseLeftFinger; a finger apart from the
        // mouse needs an ID of 1 or more.
        int id = a.size() == 4 ? detail::parseArg<int>(a[3]) : 0;
        Input& in = Input::of(con.scene());
        // The mark is never cleared by these commands: from here on `pointer()` reads empty for
        // this scene, even after a later `mouse` or `pointer`.
        in.noteTouchScreen(); // a scripted finger stands for a touch screen
        in.pushTouch(*action, p, id);
    } catch (const ConsoleError& e) {
        con.error(std::string("touch: ") + e.what());
    }
}

void cmdAxis(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return con.error("usage: axis Horizontal|Vertical VALUE");
    try {
        // The value is parsed before setAxis runs, so with both a bad name and a bad number only
        // the number is reported.
        if (!Input::of(con.scene()).setAxis(a[0], detail::parseArg<float>(a[1])))
            con.error("axis: unknown axis " + a[0]);
    } catch (const ConsoleError& e) {
        con.error(std::string("axis: ") + e.what());
    }
}

void cmdMouse(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 3 || a.size() > 4) return con.error("usage: mouse down|move|up X Y [left|right]");
    std::optional<TouchAction> action = touchAction(a[0]);
    if (!action) return con.error("mouse: expected down, move or up, got \"" + a[0] + "\"");
    std::string button = a.size() == 4 ? a[3] : "left";
    if (button != "left" && button != "right")
        return con.error("mouse: expected left or right, got \"" + button + "\"");
    try {
        Vec2 p{detail::parseArg<float>(a[1]), detail::parseArg<float>(a[2])};
        Input& in = Input::of(con.scene());
        // The pointer moves at once, while the button report below waits for the next input phase.
        // Unlike `touch`, this does not note a touch screen, so hovering keeps working.
        in.setPointer(p);
        // Each button has its own finger id, so left and right can be down together; an "up" must
        // name the same button as its "down".
        in.pushTouch(*action, p, button == "left" ? kMouseLeftFinger : kMouseRightFinger);
    } catch (const ConsoleError& e) {
        con.error(std::string("mouse: ") + e.what());
    }
}

void cmdWheel(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error("usage: wheel N");
    try {
        // Steps add up until a frame takes them: `wheel 2` then `wheel -1` add 1 in total.
        Input::of(con.scene()).pushWheel(detail::parseArg<float>(a[0]));
    } catch (const ConsoleError& e) {
        con.error(std::string("wheel: ") + e.what());
    }
}

/// `key NAME` presses and releases; `key NAME down|up` holds or lets go. Escape and cancel are the back
/// key. A letter, with "ctrl+" and "shift+" before it in that order, is also a chord as the editor reads it.
void cmdKey(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "down" && a[1] != "up"))
        return con.error("usage: key NAME|CHORD [down|up] (chords: r, ctrl+z, ctrl+shift+z)");
    Input& in = Input::of(con.scene());
    bool press = a.size() == 1 || a[1] == "down";
    // Escape counts as the back key and also goes on below as an ordinary named key; "cancel"
    // stops here, so `key cancel up` does nothing.
    if ((a[0] == "cancel" || a[0] == "escape") && press) in.pressCancel();
    if (a[0] == "cancel") return;
    std::string_view rest = a[0];
    // Each modifier is stripped at most once, ctrl first. "ctrl+shift+z" leaves "z", but
    // "shift+ctrl+z" loses only "shift+" and leaves "ctrl+z", which is refused below.
    for (std::string_view mod : {"ctrl+", "shift+"})
        if (rest.starts_with(mod)) rest.remove_prefix(mod.size());
    bool letter = rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z';
    // A length differing from the argument's means a modifier was stripped. "ctrl+1" and a bare
    // "ctrl+" are errors, while "space" or "1" passes as a plain key without a chord.
    if (rest.size() != a[0].size() && !letter) return con.error("key: a chord ends in one letter a to z");
    // The chord keeps its modifiers, as `keysDown()` lists them. A plain letter such as "r" is
    // queued as a chord here and as a named key below.
    if (press && letter) in.pushChord(a[0]);
    if (rest.size() != a[0].size()) return; // the modifiers themselves are not held
    if (press) in.pushKey(a[0], true);
    // With no second word both changes are queued, down before up; the other order would leave the
    // key held.
    if (a.size() == 1 || a[1] == "up") in.pushKey(a[0], false);
}

/// `pointer X Y` moves the mouse pointer with no button held (the editor's preview follows it).
void cmdPointer(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return con.error("usage: pointer X Y");
    try {
        Input::of(con.scene()).setPointer({detail::parseArg<float>(a[0]), detail::parseArg<float>(a[1])});
    } catch (const ConsoleError& e) {
        con.error(std::string("pointer: ") + e.what());
    }
}

void cmdClick(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 3 || (a[0] != "left" && a[0] != "right")) return con.error("usage: click left|right X Y");
    try {
        Vec2 at{detail::parseArg<float>(a[1]), detail::parseArg<float>(a[2])};
        Input& in = Input::of(con.scene());
        in.setPointer(at);
        // Only a finished click is queued, so `touches()` gains nothing from it; a press that
        // widgets should see as a touch needs `mouse down` and `mouse up`.
        in.pushClick(a[0] == "left" ? 1 : 3, at);
    } catch (const ConsoleError& e) {
        con.error(std::string("click: ") + e.what());
    }
}

void cmdClipboard(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() == 1 && a[0] == "get")
        return con.print(ojson{{"clipboard", "get"}, {"value", Clipboard::text()}});
    if (a.size() >= 1 && a[0] == "set") {
        // `clipboard set` with no text stores an empty string. Otherwise the words are joined with
        // single spaces, so the arguments "set", "a", "b" store "a b".
        std::string text = a.size() > 1 ? a[1] : "";
        for (size_t i = 2; i < a.size(); ++i)
            text += " " + a[i];
        return Clipboard::setText(text);
    }
    con.error("usage: clipboard set TEXT|get");
}

// Reads the current frame only: touches, keys and wheel steps queued since it began show up after
// the next input phase. A back key already consumed this frame reads false.
void cmdInput(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (!a.empty()) return con.error("usage: input");
    Input& in = Input::of(con.scene());
    ojson touches = ojson::array();
    for (const Touch& t : in.touches())
        touches.push_back({{"id", t.fingerId},
                           {"position", {t.position.x, t.position.y}},
                           {"delta", {t.deltaPosition.x, t.deltaPosition.y}},
                           {"phase", touchPhaseName(t.phase)}});
    con.print(ojson{{"input", nullptr},
                    {"value",
                     {{"touchCount", in.touchCount()},
                      {"touches", touches},
                      {"Horizontal", in.axis("Horizontal")},
                      {"Vertical", in.axis("Vertical")},
                      {"cancel", in.cancelDown()},
                      {"wheel", in.wheel()},
                      {"keys", in.keysHeld()},
                      {"language", systemLanguageName(systemLanguage())}}}});
}

// The lambda runs while the program's statics are initialised, which is what registers the
// commands; the bool only gives it something to initialise. A new command has to be added to this
// list to be reachable.
const bool kCommands = [] {
    Console::addCommand("touch", cmdTouch);
    Console::addCommand("axis", cmdAxis);
    Console::addCommand("mouse", cmdMouse);
    Console::addCommand("wheel", cmdWheel);
    Console::addCommand("key", cmdKey);
    Console::addCommand("click", cmdClick);
    Console::addCommand("pointer", cmdPointer);
    Console::addCommand("clipboard", cmdClipboard);
    Console::addCommand("input", cmdInput);
    return true;
}();

} // namespace
} // namespace destruct
