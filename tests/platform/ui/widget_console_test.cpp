// Console widget commands: a script operates widgets by path as a player would, raising their events.
#include "platform/scene/console.h"
#include "platform/scene/director.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <sstream>

namespace destruct::test {
namespace {

// A function-local static is created on first use, so it is ready whenever a listener runs. It is
// shared by the whole process, so a test must clear it before counting.
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

template <class W> W* addWidget(Scene& scene, Entity* parent, const char* name) {
    return scene.createEntity(name, parent)->add<W>();
}

// Each listener appends one line to events(), so the test sees which events were raised and in
// what order. "Locked" has no listener because pressing it is meant to fail.
void buildMenu(Scene& scene) {
    Entity* menu = scene.createEntity("Menu");
    addWidget<Button>(scene, menu, "Ok")->onClick.addListener([] { events().push_back("click"); });
    auto* volume = addWidget<Slider>(scene, menu, "Volume");
    volume->onValueChanged.addListener([](float v) { events().push_back("volume " + std::to_string(v)); });
    auto* smoke = addWidget<Toggle>(scene, menu, "Smoke");
    smoke->onValueChanged.addListener([](bool on) { events().push_back(on ? "smoke on" : "smoke off"); });
    auto* terrain = addWidget<Dropdown>(scene, menu, "Terrain");
    terrain->setOptions({"Grass", "Sand"});
    terrain->onValueChanged.addListener([](int i) { events().push_back("terrain " + std::to_string(i)); });
    auto* nick = addWidget<InputField>(scene, menu, "Nick");
    nick->onEndEdit.addListener([](const std::string& t) { events().push_back("nick " + t); });
    addWidget<Button>(scene, menu, "Locked")->interactable = false;
}

// The lambda runs during static initialization, so the scene is registered by name before the
// tests start. The constant exists only to give that call a place to run.
const bool kMenuScene = [] {
    SceneDirector::registerScene("widget-console-test", -1, buildMenu);
    return true;
}();

TEST(WidgetConsole, AScriptOperatesWidgetsByPath) {
    // Kept so that the scene that was current before the load can be put back after the script.
    Scene* previous = Scene::current();
    SceneDirector& director = SceneDirector::instance();
    ASSERT_TRUE(director.load("widget-console-test"));
    // Comes after the load, so events raised while the menu was being built are not counted.
    events().clear();
    std::ostringstream out;
    Console con(director, out);
    std::istringstream script(R"(press Menu/Ok
slide Menu/Volume 0.25
slide Menu/Volume 0.25
toggle Menu/Smoke off
toggle Menu/Smoke
select Menu/Terrain 1
type Menu/Nick "Big Bang"
widget Menu/Volume
press Menu/Locked
press Menu/Nowhere
slide Menu/Ok 1
select Menu/Terrain 5
)");
    // The second slide to 0.25 changes nothing and so raises no event, while a toggle without an
    // argument flips the state. The last four commands fail for different reasons: a widget that
    // is not interactable, an unknown path, a button used as a slider, and index 5 in a list of
    // two options.
    int errors = con.runScript(script);
    Scene::setCurrent(previous);

    EXPECT_EQ(events(), (std::vector<std::string>{"click", "volume 0.250000", "smoke off", "smoke on",
                                                  "terrain 1", "nick Big Bang"}));
    std::istringstream lines(out.str());
    std::string line;
    std::vector<nlohmann::json> printed;
    while (std::getline(lines, line))
        printed.push_back(nlohmann::json::parse(line));
    // Successful actions print nothing, so the output is one line for the widget query and one for
    // each of the four errors, each a JSON object of its own.
    ASSERT_EQ(printed.size(), 5u) << out.str();
    EXPECT_EQ(printed[0],
              nlohmann::json::parse(R"({"widget":"Menu/Volume","value":{"type":"Slider","active":true,
        "interactable":true,"value":0.25,"minValue":0.0,"maxValue":1.0,"wholeNumbers":false}})"));
    for (size_t i = 1; i < printed.size(); ++i)
        EXPECT_TRUE(printed[i].contains("error")) << printed[i];
    EXPECT_EQ(errors, 4);
}

TEST(WidgetConsole, TheTitleScenePlayButtonLoadsTheGameScene) {
    // The frame between the press and stat is needed because the new scene is not in place until
    // that frame ends.
    GameRun run = runGame("widget Canvas/Play\npress Canvas/Play\nframes 1\nstat\n", {"--scene", "title"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    const nlohmann::json* w = run.first("widget");
    ASSERT_NE(w, nullptr) << run.stdoutText;
    EXPECT_EQ((*w)["value"]["type"], "Button");
    EXPECT_EQ((*w)["value"]["label"], "Play");
    const nlohmann::json* stat = run.first("stat");
    ASSERT_NE(stat, nullptr) << run.stdoutText;
    EXPECT_EQ((*stat)["stat"], "game") << "the scene is replaced at the end of the frame";
}

} // namespace
} // namespace destruct::test
