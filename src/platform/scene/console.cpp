// Console: word splitting, targets (owners, entities, components) and the built-in commands.
#include "platform/scene/console.h"

#include "platform/core/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/director.h"
#include "platform/scene/field_value.h"
#include "platform/scene/internal/frame_profiler.h"
#include "platform/scene/reflection.h"
#include "platform/scene/template.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <thread>

namespace destruct {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// Turns lines of text into operations on the running scene and answers in JSON lines. A line is
// split into words, the first is looked up in a process-wide command table, and its handler gets
// the other words plus the raw rest of the line. The get, set and call handlers first resolve an
// OWNER.MEMBER word into a Target, then reach the clock, the transform, the entity or a reflected
// component through it. Failures are counted by Console::error, either directly or after an
// exception is caught, so a script runs on past them. The built-ins join the table during static
// initialisation.
std::vector<std::string> splitConsoleWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    // inWord is kept apart from cur because a word can have begun and still be empty.
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (quoted) {
            if (ch == '"')
                quoted = false;
            else
                cur += ch;
            continue;
        }
        if (ch == '"') {
            // A quote begins a word even if nothing follows, so "" yields an empty word. In
            // mid-word it joins on: a"b c"d is the one word ab cd.
            quoted = inWord = true;
        } else if (ch == '#' && !inWord) {
            // A # inside a word is plain text, so a#b stays whole.
            break;
        } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur += ch;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it. A quote left open ends with the line and its
    // text is kept.
    if (inWord) words.push_back(cur);
    return words;
}

namespace {

// The map is built on first use, so a static initialiser in another file can add a command
// whichever file is initialised first.
std::map<std::string, ConsoleCommand>& commands() {
    static std::map<std::string, ConsoleCommand> c;
    return c;
}

json vecJson(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

/// A number argument; nan and infinities are no position, time or preference a script can mean.
float number(const std::string& w) {
    float v = detail::parseArg<float>(w);
    if (!std::isfinite(v)) throw ConsoleError("expected a finite number, got \"" + w + "\"");
    return v;
}

/// What `OWNER.MEMBER` names.
struct Target {
    // Owner and ComponentOf go through reflection and share the default branches of getValue and
    // cmdSet. The other kinds have a field function each.
    enum Kind { Time, Owner, EntityFields, TransformFields, ComponentOf } kind = Owner;
    std::string label; ///< OWNER as written
    std::string member;
    std::string typeName; ///< component or owner type
    // Null for an owner that has no instance; class fields can still be read and set then.
    Component* component = nullptr;
    // Set for targets written with @, null for the clock and for named owners.
    Entity* entity = nullptr;
    // Null when the type has no reflection entry, so each use tests it first.
    const TypeReflection* reflection = nullptr;
};

/// The raw text after the first `skip` words of a line.
std::string restAfterWords(const std::string& line, size_t skip) {
    // Skips words by the same quote rule as splitConsoleWords, but leaves the text uncut. For the
    // line set hero.name "A B", runLine skips one word and passes on hero.name "A B"; cmdSet skips
    // one more and gets "A B" with its quotes, which parses as a JSON string.
    size_t i = 0;
    for (size_t w = 0; w < skip; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // i is at most line.size() here, so a line with too few words gives an empty string and substr
    // does not throw.
    std::string rest = line.substr(i);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\n'))
        rest.pop_back();
    return rest;
}

// Lets a script type plain text without JSON quotes: 5 becomes a number, [1, 2, 3] an array, and
// hello, which is no JSON, the string hello.
json parseValue(const std::string& text) {
    // The false turns off exceptions; text that does not parse comes back as a discarded value
    // instead.
    json j = json::parse(text, nullptr, false);
    if (!j.is_discarded()) return j;
    return text;
}

} // namespace

namespace {
// Null until a guard is set, and timeField then applies its own range check. It is a
// function-local static for the same reason as the command table.
TimeFieldGuard& timeGuard() {
    static TimeFieldGuard guard = nullptr;
    return guard;
}
} // namespace

void Console::guardTimeFields(TimeFieldGuard guard) {
    timeGuard() = guard;
}

bool Console::addCommand(const std::string& name, ConsoleCommand command) {
    // Two subsystems claiming one word would silently shadow each other: the first keeps it.
    if (!commands().emplace(name, std::move(command)).second) {
        log::error("console command " + name + " is registered twice");
        return false;
    }
    return true;
}

Console::Console(SceneDirector& director, std::ostream& out) : director_(director), out_(out) {}

Console::~Console() {
    // A console that did not turn the log on leaves the listener alone, since it may belong to
    // another console.
    if (logging_) log::setListener(nullptr);
}

void Console::sendLog(bool on, std::optional<log::Level> level) {
    logging_ = on;
    if (!on) {
        // levelBefore_ is empty when no level was ever given, and the log's level is then left as
        // it is.
        if (levelBefore_) log::setLevel(*levelBefore_);
        levelBefore_.reset();
        return log::setListener(nullptr);
    }
    if (level) {
        // The first saved level is kept: after log on debug and then log on error, log off goes
        // back to the level from before the debug.
        if (!levelBefore_) levelBefore_ = log::currentLevel();
        log::setLevel(*level);
    }
    // The listener holds a bare this, so it has to be removed before the console dies; the
    // destructor does that.
    log::setListener([this](log::Level l, const std::string& line) {
        print(nlohmann::ordered_json{{"log", log::levelName(l)}, {"value", line}});
    });
}

// Needs a running scene. runLine checks for one before it starts a command, so handlers can call
// this freely.
Scene& Console::scene() {
    return *director_.scene();
}

namespace {
/// Values that came from floats print in their shortest float form (0.3, not 0.30000001192092896).
nlohmann::ordered_json tidy(const nlohmann::ordered_json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        float f = float(d);
        // Shortens a double only if it is exactly a float's value. 0.3f is held as
        // 0.30000001192092896 and passes; a true double 0.3 changes when cast to float, so it is
        // left as it is.
        if (double(f) == d && std::isfinite(f)) {
            char buf[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // float, here 0.3. stod then makes the double that dumps as 0.3.
            auto r = std::to_chars(buf, buf + sizeof buf, f);
            return std::stod(std::string(buf, r.ptr));
        }
        return j;
    }
    if (j.is_array() || j.is_object()) {
        // Works on a copy and goes down through nested arrays and objects; an ordered_json keeps
        // its keys in the order given.
        nlohmann::ordered_json out = j;
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = tidy(*it);
        return out;
    }
    return j;
}
} // namespace

void Console::print(const nlohmann::ordered_json& j) {
    // The -1 keeps the JSON on one line, as the output format needs. With the replace handler,
    // bytes that are not valid UTF-8 are replaced; the default handler would throw.
    out_ << tidy(j).dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    // Flushed at each line so that a program reading the output sees an answer before the next
    // command runs.
    out_.flush();
}

void Console::error(const std::string& message) {
    // cmdGet compares this count before and after a read to learn whether an error was already
    // reported.
    ++errors_;
    print(ojson{{"error", message}});
}

// A pending scene load is carried out at the end of the frame and destroys the old scene. Entity
// pointers and Scene references taken before this call may be dead after it.
void Console::frame() {
    director_.frame();
}

void Console::alias(const std::string& name, Entity* e) {
    // Stores the id and not the pointer, so each use of the alias looks the entity up again. A
    // null entity leaves an earlier alias of that name in place, and a repeated name moves to the
    // new entity.
    if (e) aliases_[name] = e->id();
}

ojson Console::entityJson(const Entity* e) const {
    return e ? ojson(e->id()) : ojson();
}

Entity* Console::entityArg(const std::string& word) {
    if (word.size() < 2 || word[0] != '@') {
        error("expected an entity like @12, got \"" + word + "\"");
        return nullptr;
    }
    std::string key = word.substr(1);
    Entity* e = nullptr;
    // Aliases come first, so an alias named 12 hides the entity with id 12. If the alias's entity
    // is gone, the word is not tried again as an id or a path.
    auto a = aliases_.find(key);
    if (a != aliases_.end())
        e = scene().findById(a->second);
    else if (key.find_first_not_of("0123456789") == std::string::npos) {
        int id = 0;
        // from_chars reports overflow in r.ec and does not throw, so @99999999999 ends as an
        // unknown entity.
        auto r = std::from_chars(key.data(), key.data() + key.size(), id);
        // An id too large for any entity names none.
        if (r.ec == std::errc() && r.ptr == key.data() + key.size()) e = scene().findById(id);
    } else // a path of names from the scene root survives changes to the scene that move the ids
        e = scene().findByPath(key);
    if (!e) error("no entity " + word);
    return e;
}

int Console::runScript(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        runLine(line);
    // The count covers the console's whole life, including errors from before this script.
    return errors_;
}

namespace {

// Fills t from a word such as time.timeScale, Owner.field or @12:Transform.position. A false
// return means the error has been reported, so callers just return.
bool resolveTarget(Console& con, const std::string& word, Target& t) {
    // Only words that begin with @ have a component part. An empty word is fine here, as word[0]
    // is then the null character, and the check for a dot rejects it.
    size_t colon = word[0] == '@' ? word.find(':') : std::string::npos;
    // The search starts at the colon, so a dot in an entity's name or path does not split the
    // word. In @12:Transform.position the colon is at 3 and the dot at 13, which leaves nine
    // letters between them, Transform.
    size_t dot = word.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos || dot + 1 >= word.size()) {
        con.error("expected OWNER.MEMBER, got \"" + word + "\"");
        return false;
    }
    t.label = word.substr(0, dot);
    t.member = word.substr(dot + 1);
    if (t.label == "time") {
        t.kind = Target::Time;
        return true;
    }
    if (colon != std::string::npos) {
        t.entity = con.entityArg(word.substr(0, colon));
        if (!t.entity) return false;
        t.typeName = word.substr(colon + 1, dot - colon - 1);
        // Entity and Transform are matched before the component list is searched. They get no
        // reflection, so call finds no methods on them.
        if (t.typeName == "Entity")
            t.kind = Target::EntityFields;
        else if (t.typeName == "Transform")
            t.kind = Target::TransformFields;
        else {
            t.kind = Target::ComponentOf;
            // A component whose removal was requested is still there for the rest of the frame, as the
            // game's own code sees it; a live one of the same type comes first.
            for (auto& c : t.entity->components())
                if (t.typeName == c->typeName() && (!t.component || t.component->destroying()))
                    t.component = c.get();
            if (!t.component) {
                con.error("entity " + word.substr(0, colon) + " has no component " + t.typeName);
                return false;
            }
            t.reflection = Reflection::find(t.typeName);
        }
        return true;
    }
    const Reflection::Owner* owner = Reflection::findOwner(t.label);
    if (!owner) {
        con.error("unknown owner " + t.label);
        return false;
    }
    t.kind = Target::Owner;
    t.typeName = owner->typeName;
    // An owner without an instance still resolves, because its class fields need none. The
    // commands report the missing instance when a member turns out to need it.
    t.component = owner->get ? owner->get() : nullptr;
    t.reflection = Reflection::find(t.typeName);
    return true;
}

// Reads through get or writes through set; the caller passes one and leaves the other null. False
// means no such member for that direction, and cmdSet then finds out whether the member is
// read-only or unknown.
bool timeField(Clock& c, const std::string& m, json* get, const json* set) {
    auto rw = [&](auto& field) {
        if (get) *get = field;
        if (set) field = set->get<std::remove_reference_t<decltype(field)>>();
        return true;
    };
    auto guarded = [&](float& field) {
        if (get) *get = field;
        if (!set) return true;
        if (!set->is_number()) throw ConsoleError("expected a number");
        // Stays a double up to the guard, so the guard sees the number as typed, even one too
        // large for a float.
        const double v = set->get<double>();
        if (timeGuard()) {
            field = timeGuard()(m, v);
        } else {
            // A number can be finite as a double and still not fit the field: 1e39 is refused, as
            // the largest float is about 3.4e38.
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                throw ConsoleError("expected a finite number");
            field = float(v);
        }
        return true;
    };
    if (m == "timeScale") return guarded(c.timeScale);
    if (m == "fixedDeltaTime") return guarded(c.fixedDeltaTime);
    if (m == "maximumDeltaTime") return guarded(c.maximumDeltaTime);
    // Has to stay below the settable fields and above the others. It gives false for unknown names
    // too.
    if (set) return false; // the rest are read-only
    if (m == "time") return rw(c.time);
    if (m == "realtimeSinceStartup") return rw(c.realtimeSinceStartup);
    if (m == "frameCount") return rw(c.frameCount);
    if (m == "deltaTime") return rw(c.deltaTime);
    if (m == "unscaledDeltaTime") return rw(c.unscaledDeltaTime);
    return false;
}

bool transformField(Transform& t, const std::string& m, json* get, const json* set) {
    Vec3 v;
    if (set) {
        if (!set->is_array() || set->size() != 3) throw ConsoleError("expected [x, y, z]");
        // Converted before the member is looked at. An element that is not a number throws here,
        // and cmdSet reports it with the target's name.
        v = {(*set)[0].get<float>(), (*set)[1].get<float>(), (*set)[2].get<float>()};
    }
    if (m == "position") {
        if (get) *get = vecJson(t.position());
        if (set) t.setPosition(v);
    } else if (m == "localPosition") {
        if (get) *get = vecJson(t.localPosition());
        if (set) t.setLocalPosition(v);
    } else if (m == "rotation" || m == "eulerAngles") {
        // Both names mean Euler angles, so the three numbers that get prints can be given back to
        // set.
        if (get) *get = vecJson(t.eulerAngles());
        if (set) t.setEulerAngles(v);
    } else if (m == "localScale") {
        if (get) *get = vecJson(t.localScale());
        if (set) t.setLocalScale(v);
    } else {
        return false;
    }
    return true;
}

bool entityField(Entity& e, const std::string& m, json* get, const json* set) {
    if (m == "active") {
        if (get) *get = e.activeSelf();
        // get<bool> takes just true or false; a 1 throws and is reported.
        if (set) e.setActive(set->get<bool>());
    } else if (m == "layer") {
        if (get) *get = e.layer();
        if (set) {
            // A value that is not a JSON integer, such as 3.5, 3.0 or text, becomes -1 and so
            // fails the range check below.
            int layer = set->is_number_integer() ? set->get<int>() : -1;
            if (layer < 0 || layer > 31) throw ConsoleError("a layer is a whole number from 0 to 31");
            e.setLayer(layer);
        }
    } else if (m == "tag") {
        if (get) *get = e.tag();
        // A tag typed as 12 was parsed as a number; dump turns it back into the text 12.
        if (set) e.setTag(set->is_string() ? set->get<std::string>() : set->dump());
    } else if (m == "name") {
        if (get) *get = e.name();
        if (set) e.setName(set->is_string() ? set->get<std::string>() : set->dump());
    } else {
        return false;
    }
    return true;
}

/// Reads the target's member into `value`; false when it has no such member. A singleton with no
/// instance in the scene is an error of its own, reported here.
bool getValue(Console& con, const Target& t, json& value, bool report) {
    bool found = false;
    switch (t.kind) {
    case Target::Time:
        found = timeField(con.scene().clock(), t.member, &value, nullptr);
        break;
    case Target::TransformFields:
        found = transformField(t.entity->transform(), t.member, &value, nullptr);
        break;
    case Target::EntityFields:
        found = entityField(*t.entity, t.member, &value, nullptr);
        break;
    // Tried in order: class fields, which need no instance, then properties, then the component's
    // plain fields. cmdSet keeps the same order, so a name shared by two of them means the same
    // member in both.
    default:
        if (t.reflection && t.reflection->classFields.count(t.member)) {
            value = t.reflection->classFields.at(t.member).get();
            found = true;
        } else if (t.component && t.reflection && t.reflection->properties.count(t.member)) {
            value = t.reflection->properties.at(t.member)(t.component);
            found = true;
        } else if (t.component) {
            found = getFieldJson(*t.component, t.member, value,
                                 [&](const Entity* e) { return con.entityJson(e); });
        } else if (t.kind == Target::Owner && report) {
            con.error("no instance of " + t.label + " in this scene");
            // True although value is unset: it stops the caller from adding an unknown field
            // error. cmdGet notices the error by the count.
            return true;
        }
    }
    return found;
}

// Probes with reporting off, so a missing instance gives false here and adds no error.
bool readable(Console& con, const Target& t) {
    json ignored;
    return getValue(con, t, ignored, false);
}

void cmdGet(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error("usage: get OWNER.FIELD");
    Target t;
    if (!resolveTarget(con, a[0], t)) return;
    json value;
    const int errorsBefore = con.errorCount();
    bool found = getValue(con, t, value, true);
    // getValue has already reported the missing instance, and value holds nothing to print.
    if (con.errorCount() != errorsBefore) return;
    if (!found) return con.error("unknown field " + a[0]);
    con.print(ojson{{"get", a[0]}, {"value", value}});
}

void cmdSet(Console& con, const std::vector<std::string>& a, const std::string& rest) {
    if (a.size() < 2) return con.error("usage: set OWNER.FIELD VALUE");
    Target t;
    if (!resolveTarget(con, a[0], t)) return;
    // Uses the raw text because the words have lost their quotes, and a value like [1, 2, 3] was
    // split into three of them.
    std::string raw = restAfterWords(rest, 1);
    json value = parseValue(raw);
    bool found = false;
    // Caught here and not left to runLine, so that the message names the target instead of the
    // command.
    try {
        switch (t.kind) {
        case Target::Time:
            found = timeField(con.scene().clock(), t.member, nullptr, &value);
            break;
        case Target::TransformFields:
            found = transformField(t.entity->transform(), t.member, nullptr, &value);
            break;
        case Target::EntityFields:
            found = entityField(*t.entity, t.member, nullptr, &value);
            break;
        default:
            if (t.reflection && t.reflection->classFields.count(t.member)) {
                t.reflection->classFields.at(t.member).set(value);
                found = true;
            } else if (t.component && t.reflection && t.reflection->propertySetters.count(t.member)) {
                t.reflection->propertySetters.at(t.member)(t.component, value);
                found = true;
            } else if (t.component) {
                // Lets an entity reference be written as an alias, an id or a path, as elsewhere
                // in the console.
                EntityResolver resolve = [&](const std::string& w) { return con.entityArg(w); };
                std::string err = setFieldJson(*t.component, t.member, value, resolve);
                // A string field given something that looks like a number keeps the text as typed.
                if (!err.empty() && !value.is_string() && err.find("expected a string") != std::string::npos)
                    err = setFieldJson(*t.component, t.member, json(raw), resolve);
                // The start of setFieldJson's message tells an unknown field from a bad value, as
                // the words "expected a string" do above. Rewording either message there breaks
                // the test here.
                if (!err.empty() && err.rfind("no field", 0) == 0)
                    found = false;
                else if (!err.empty())
                    return con.error(a[0] + ": " + err);
                else
                    found = true;
            } else if (t.kind == Target::Owner) {
                return con.error("no instance of " + t.label + " in this scene");
            }
        }
    } catch (const std::exception& e) {
        return con.error(a[0] + ": " + e.what());
    }
    if (found) return;
    // A member that can be read but was not found for writing exists and has no setter.
    if (readable(con, t)) return con.error(a[0] + " is read-only");
    con.error("unknown field " + a[0]);
}

void cmdCall(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.empty()) return con.error("usage: call OWNER.METHOD [ARGS...]");
    Target t;
    if (!resolveTarget(con, a[0], t)) return;
    if (!t.reflection || !t.reflection->methods.count(t.member)) return con.error("unknown method " + a[0]);
    // Entity arguments reach the method as "@id", whether the script named them by alias, id or path.
    ConsoleArgs args(a.begin() + 1, a.end());
    // A word of two or more characters that begins with @ is taken as an entity, so an unknown one
    // stops the call before the method runs. A lone @ is passed on as text.
    for (std::string& w : args)
        if (w.size() > 1 && w[0] == '@') {
            Entity* e = con.entityArg(w);
            if (!e) return;
            w = "@" + std::to_string(e->id());
        }
    try {
        // t.component is null for an owner without an instance and is passed on as it is.
        json r = t.reflection->methods.at(t.member)(t.component, args);
        con.print(ojson{{"call", a[0]}, {"result", r}});
    } catch (const std::exception& e) {
        con.error(a[0] + ": " + e.what());
    }
}

void cmdFrames(Console& con, const std::vector<std::string>& a, const std::string&) {
    int n = 0;
    try {
        // The message can be empty because the catch below answers with the usage line, as it does
        // for a word that is no number.
        if (a.size() != 1) throw ConsoleError("");
        n = detail::parseArg<int>(a[0]);
    } catch (...) {
        return con.error("usage: frames N");
    }
    if (n < 0) return con.error("frames " + a[0] + ": the count of frames cannot be negative");
    for (int i = 0; i < n; ++i)
        con.frame();
}

void waitUntil(Console& con, const std::vector<std::string>& a, bool real) {
    double s;
    try {
        if (a.size() != 1) throw ConsoleError("");
        s = number(a[0]);
    } catch (...) {
        return con.error(real ? "usage: realwait S" : "usage: wait S");
    }
    if (s < 0) return con.error((real ? "realwait " : "wait ") + a[0] + ": a wait cannot be negative");
    // Both lambdas ask for the scene afresh each time, since a frame may load another one. The
    // director copies the clock into the new scene, so the end time still holds.
    auto now = [&] { return real ? con.scene().clock().realtimeSinceStartup : con.scene().clock().time; };
    auto delta = [&] { return real ? con.scene().clock().unscaledDeltaTime : con.scene().clock().deltaTime; };
    // A wait of 0 runs no frame; a longer one runs at least one, through the i == 0 test in the
    // loop.
    if (s <= 0) return;
    const double until = now() + s;
    // As a timed wait ends: in the frame at which S has passed, by the routines' own rule for rounding
    // (the number is read as a float, and 0.1f lies just above 0.1).
    for (int i = 0; i == 0 || !timeReached(now(), until, delta()); ++i) {
        // Ends a wait that could not finish, such as one on game time while timeScale is 0.
        if (i >= 100000) return con.error("wait " + a[0] + ": game time did not advance in 100000 frames");
        // Measured real time: don't spin faster than the real clock needs.
        if (real && con.director().frameDelta() <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        con.frame();
    }
}

bool parseXYZ(Console& con, const std::vector<std::string>& a, size_t at, Vec3& out) {
    try {
        // at() throws if a word is missing, so too few words and a bad number end in the same
        // message. out is assigned after all three have been read and is untouched on failure.
        out = {number(a.at(at)), number(a.at(at + 1)), number(a.at(at + 2))};
        return true;
    } catch (...) {
        con.error("expected X Y Z numbers");
        return false;
    }
}

void cmdSpawn(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 4) return con.error("usage: spawn TEMPLATE X Y Z [YAW] [as NAME]");
    const Template* t = TemplateLibrary::global().find(a[0]);
    if (!t) return con.error("unknown template " + a[0]);
    Vec3 p;
    if (!parseXYZ(con, a, 1, p)) return;
    size_t i = 4;
    float yaw = 0;
    // A fifth word other than "as" has to be the yaw, so a misspelt "as" is reported as a bad
    // number.
    if (i < a.size() && a[i] != "as") {
        try {
            // i++ steps past the yaw so that the check for "as" works with or without it. In spawn
            // Crate 1 0 2 90 as box, i goes from 4 to 5, where "as" stands, and box is at 6.
            yaw = number(a[i++]);
        } catch (const std::exception& e) {
            return con.error(std::string("spawn: ") + e.what());
        }
    }
    Entity* e = con.scene().instantiate(*t, p, Quat::euler(0, yaw, 0));
    if (i + 1 < a.size() && a[i] == "as") con.alias(a[i + 1], e);
    con.print(ojson{{"spawn", a[0]}, {"id", e->id()}});
}

void cmdNew(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() < 4) return con.error("usage: new NAME X Y Z");
    Vec3 p;
    if (!parseXYZ(con, a, 1, p)) return;
    Entity* e = con.scene().createEntity(a[0]);
    e->transform().setPosition(p);
    // The name doubles as an alias, so @NAME works at once. A second entity with the same name
    // takes the alias over.
    con.alias(a[0], e);
    if (a.size() >= 6 && a[4] == "as") con.alias(a[5], e);
    con.print(ojson{{"new", a[0]}, {"id", e->id()}});
}

void cmdAdd(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 2) return con.error("usage: add @N Component");
    Entity* e = con.entityArg(a[0]);
    if (!e) return;
    auto c = ComponentRegistry::create(a[1]);
    if (!c) return con.error("unknown component " + a[1]);
    // The entity takes over ownership. Success prints nothing, as with destroy and tag.
    e->addComponent(std::move(c));
}

void cmdStat(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() > 1 || (a.size() == 1 && a[0] != "reset")) return con.error("usage: stat [reset]");
    if (a.size() == 1) {
        con.scene().system<FrameProfiler>().reset();
        return;
    }
    json v = json::object();
    // json sorts its keys, unlike ojson, so the stats print in name order whatever order stats()
    // gives.
    for (auto& [k, x] : con.scene().stats())
        v[k] = x;
    con.print(ojson{{"stat", con.director().sceneName()}, {"value", v}});
}

void cmdLog(Console& con, const std::vector<std::string>& a, const std::string&) {
    const char* usage = "usage: log on [debug|info|warning|error] | log off";
    // off takes no level, since it brings back the saved one.
    if (a.empty() || a.size() > 2 || (a[0] != "on" && a[0] != "off") || (a[0] == "off" && a.size() == 2))
        return con.error(usage);
    std::optional<log::Level> level;
    // The assignment inside the condition is meant: levelNamed gives an empty optional for an
    // unknown name, which leads to the usage line.
    if (a.size() == 2 && !(level = log::levelNamed(a[1]))) return con.error(usage);
    con.sendLog(a[0] == "on", level);
}

// The bool exists so that its initialiser runs the registrations before main. The order relative
// to other files' static initialisers is not fixed, so if another file adds a command with a
// built-in's name, either may be the one that is kept.
const bool kBuiltins = [] {
    Console::addCommand("get", cmdGet);
    Console::addCommand("set", cmdSet);
    Console::addCommand("call", cmdCall);
    Console::addCommand("frames", cmdFrames);
    Console::addCommand("wait", [](Console& c, const auto& a, const auto&) { waitUntil(c, a, false); });
    Console::addCommand("realwait", [](Console& c, const auto& a, const auto&) { waitUntil(c, a, true); });
    Console::addCommand("templates", [](Console& c, const auto&, const auto&) {
        c.print(ojson{{"templates", nullptr}, {"value", TemplateLibrary::global().names()}});
    });
    Console::addCommand("spawn", cmdSpawn);
    Console::addCommand("new", cmdNew);
    Console::addCommand("add", cmdAdd);
    Console::addCommand("find", [](Console& c, const auto& a, const auto&) {
        if (a.size() != 1 && (a.size() != 3 || a[1] != "as")) return c.error("usage: find TAG [as NAME]");
        json ids = json::array();
        std::vector<Entity*> found = c.scene().findWithTag(a[0]);
        for (Entity* e : found)
            ids.push_back(e->id());
        // The alias goes to the first entity found. With none found, the command prints an empty
        // list, reports no error and leaves an earlier alias of that name as it was.
        if (a.size() == 3 && !found.empty()) c.alias(a[2], found.front());
        c.print(ojson{{"find", a[0]}, {"value", ids}});
    });
    Console::addCommand("count", [](Console& c, const auto& a, const auto&) {
        if (a.size() != 1) return c.error("usage: count TAG");
        c.print(ojson{{"count", a[0]}, {"value", c.scene().countWithTag(a[0])}});
    });
    Console::addCommand("destroy", [](Console& c, const auto& a, const auto&) {
        if (a.size() != 1) return c.error("usage: destroy @N");
        // There is no else branch because entityArg has already reported an unknown entity.
        if (Entity* e = c.entityArg(a[0])) c.scene().destroy(e);
    });
    Console::addCommand("tag", [](Console& c, const auto& a, const auto&) {
        if (a.size() != 2) return c.error("usage: tag @N TAG");
        if (Entity* e = c.entityArg(a[0])) e->setTag(a[1]);
    });
    Console::addCommand("stat", cmdStat);
    Console::addCommand("echo", [](Console& c, const std::vector<std::string>& a, const std::string&) {
        std::string text;
        // Joins the words with single blanks, so blanks survive inside quotes but not between
        // words: echo a   "b  c" prints a b  c.
        for (auto& w : a)
            text += (text.empty() ? "" : " ") + w;
        c.print(ojson{{"echo", text}});
    });
    Console::addCommand("log", cmdLog);
    return true;
}();

} // namespace

void Console::runLine(const std::string& line) {
    auto words = splitConsoleWords(line);
    // Empty lines and lines with just a comment do nothing and count as no error.
    if (words.empty()) return;
    auto it = commands().find(words[0]);
    if (it == commands().end()) return error("unknown command " + words[0]);
    // Commands use scene() without a check of their own, so this test has to come before the call.
    // It holds for echo and log too.
    if (!director_.scene()) return error("no scene is running");
    std::vector<std::string> args(words.begin() + 1, words.end());
    // A command that trips over its input reports it; a typo never ends the game.
    try {
        it->second(*this, args, restAfterWords(line, 1));
    } catch (const std::exception& e) {
        error(words[0] + ": " + e.what());
    }
}

} // namespace destruct
