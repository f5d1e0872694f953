// Console commands that read widgets and operate them as a player would, by entity path.
#include "platform/scene/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/internal/widget_state.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace destruct {

namespace {

using ojson = nlohmann::ordered_json;

/// The widget of type T at `path` that a player could operate now, or null after reporting why not.
template <class T> T* usableWidget(Console& con, const std::string& path, const char* what) {
    Entity* e = con.scene().findByPath(path);
    if (!e) {
        con.error("no widget at " + path);
        return nullptr;
    }
    // Asking for a base type such as Selectable lets one command serve several widget types.
    T* w = e->get<T>();
    if (!w) {
        con.error(path + " is not " + what);
        return nullptr;
    }
    // Checked last, so a missing entity, a wrong type and an unusable widget each get their own
    // message.
    if (!w->usable()) {
        con.error(path + " cannot be operated now (hidden, disabled or not interactable)");
        return nullptr;
    }
    return w;
}

// Reads without usableWidget, so a hidden or disabled widget can still be inspected.
void cmdWidget(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error("usage: widget PATH");
    Entity* e = con.scene().findByPath(a[0]);
    if (!e) return con.error("no widget at " + a[0]);
    ojson state = widgetState(*e);
    // widgetState returns null for an entity with no selectable, text, image or RectTransform.
    if (state.is_null()) return con.error(a[0] + " is not a widget");
    con.print(ojson{{"widget", a[0]}, {"value", state}});
}

void cmdPress(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error("usage: press PATH");
    // press is virtual: on a Toggle it flips the state.
    if (auto* s = usableWidget<Selectable>(con, a[0], "a widget that can be pressed")) s->press();
}

void cmdToggle(Console& con, const std::vector<std::string>& a, const std::string&) {
    // The arguments are checked before the widget is looked up, so a misspelled state reports the
    // usage even when the path is wrong too.
    if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "on" && a[1] != "off"))
        return con.error("usage: toggle PATH [on|off]");
    auto* t = usableWidget<Toggle>(con, a[0], "a toggle");
    if (!t) return;
    // Without a state the toggle flips as if tapped. With one, setIsOn does nothing if the toggle
    // is already there, so repeating "on" raises no second event.
    if (a.size() == 1)
        t->press();
    else
        t->setIsOn(a[1] == "on");
}

void cmdSlide(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return con.error("usage: slide PATH VALUE");
    float v;
    try {
        // parseArg reports unreadable input by throwing ConsoleError; catching it here lets the
        // message start with the command's name.
        v = detail::parseArg<float>(a[1]);
    } catch (const ConsoleError& e) {
        return con.error(std::string("slide: ") + e.what());
    }
    // The number is in the slider's own units, not a fraction, and setValue clamps it: 7 on a 0..1
    // slider gives 1.
    if (auto* s = usableWidget<Slider>(con, a[0], "a slider")) s->setValue(v);
}

void cmdSelect(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return con.error("usage: select PATH INDEX");
    int i;
    try {
        i = detail::parseArg<int>(a[1]);
    } catch (const ConsoleError& e) {
        return con.error(std::string("select: ") + e.what());
    }
    // Two widget types are accepted, so the shared base is fetched first and the casts below
    // choose between them. Any other selectable ends in the last error.
    auto* s = usableWidget<Selectable>(con, a[0], "a drop-down or option selector");
    if (!s) return;
    if (auto* d = dynamic_cast<Dropdown*>(s)) {
        // Dropdown's select tells by its result whether the option exists; for an OptionSelector
        // the index is checked here before setIndex.
        if (!d->select(i)) con.error(a[0] + " has no option " + a[1]);
    } else if (auto* o = dynamic_cast<OptionSelector*>(s)) {
        if (i < 0 || i >= int(o->options.size())) return con.error(a[0] + " has no option " + a[1]);
        o->setIndex(i);
    } else {
        con.error(a[0] + " is not a drop-down or option selector");
    }
}

void cmdType(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 2) return con.error("usage: type PATH TEXT");
    // The console has split the text into arguments, so they are rejoined with single spaces:
    // "type PATH hello world" types "hello world".
    std::string text = a[1];
    for (size_t i = 2; i < a.size(); ++i)
        text += " " + a[i];
    if (auto* f = usableWidget<InputField>(con, a[0], "an input field")) f->typeText(text);
}

// Initialising this constant runs the lambda, which registers the commands during static
// initialisation; the stored value itself carries no information.
const bool kCommands = [] {
    Console::addCommand("widget", cmdWidget);
    Console::addCommand("press", cmdPress);
    Console::addCommand("toggle", cmdToggle);
    Console::addCommand("slide", cmdSlide);
    Console::addCommand("select", cmdSelect);
    Console::addCommand("type", cmdType);
    return true;
}();

} // namespace
} // namespace destruct
