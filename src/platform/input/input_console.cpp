// Console commands that feed input headless: touches, axes, the back key, the clipboard.
#include "platform/input/clipboard.h"
#include "platform/input/input.h"
#include "platform/input/system_language.h"
#include "platform/scene/console.h"
#include "platform/scene/reflection.h"

#include <string_view>

namespace destruct {

namespace {

using ojson = nlohmann::ordered_json;

void cmdTouch(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 3 || a.size() > 4) return con.error("usage: touch down|move|up X Y [ID]");
    TouchAction action;
    if (a[0] == "down")
        action = TouchAction::Down;
    else if (a[0] == "move")
        action = TouchAction::Move;
    else if (a[0] == "up")
        action = TouchAction::Up;
    else
        return con.error("touch: expected down, move or up, got \"" + a[0] + "\"");
    try {
        Vec2 p{detail::parseArg<float>(a[1]), detail::parseArg<float>(a[2])};
        int id = a.size() == 4 ? detail::parseArg<int>(a[3]) : 0;
        Input::of(con.scene()).pushTouch(action, p, id);
    } catch (const ConsoleError& e) {
        con.error(std::string("touch: ") + e.what());
    }
}

void cmdAxis(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return con.error("usage: axis Horizontal|Vertical VALUE");
    try {
        if (!Input::of(con.scene()).setAxis(a[0], detail::parseArg<float>(a[1])))
            con.error("axis: unknown axis " + a[0]);
    } catch (const ConsoleError& e) {
        con.error(std::string("axis: ") + e.what());
    }
}

constexpr char kKeyUsage[] =
    "usage: key cancel|CHORD (a letter after ctrl+ and shift+: r, ctrl+z, ctrl+shift+z)";

void cmdKey(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error(kKeyUsage);
    if (a[0] == "cancel") return Input::of(con.scene()).pressCancel();
    // Chords as the keyboard gives them: a letter after "ctrl+" and "shift+", in that order.
    std::string_view rest = a[0];
    for (std::string_view mod : {"ctrl+", "shift+"})
        if (rest.starts_with(mod)) rest.remove_prefix(mod.size());
    if (rest.size() != 1 || rest[0] < 'a' || rest[0] > 'z') return con.error(kKeyUsage);
    Input::of(con.scene()).pushKey(a[0]);
}

void cmdClick(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 3 || (a[0] != "left" && a[0] != "right")) return con.error("usage: click left|right X Y");
    try {
        Vec2 at{detail::parseArg<float>(a[1]), detail::parseArg<float>(a[2])};
        Input::of(con.scene()).pushClick(a[0] == "left" ? 1 : 3, at);
    } catch (const ConsoleError& e) {
        con.error(std::string("click: ") + e.what());
    }
}

void cmdClipboard(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() == 1 && a[0] == "get")
        return con.print(ojson{{"clipboard", "get"}, {"value", Clipboard::text()}});
    if (a.size() >= 1 && a[0] == "set") {
        std::string text = a.size() > 1 ? a[1] : "";
        for (size_t i = 2; i < a.size(); ++i)
            text += " " + a[i];
        return Clipboard::setText(text);
    }
    con.error("usage: clipboard set TEXT|get");
}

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
                      {"language", systemLanguageName(systemLanguage())}}}});
}

const bool kCommands = [] {
    Console::addCommand("touch", cmdTouch);
    Console::addCommand("axis", cmdAxis);
    Console::addCommand("key", cmdKey);
    Console::addCommand("click", cmdClick);
    Console::addCommand("clipboard", cmdClipboard);
    Console::addCommand("input", cmdInput);
    return true;
}();

} // namespace
} // namespace destruct
