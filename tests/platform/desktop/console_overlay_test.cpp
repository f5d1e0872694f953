// The in-game console runs script commands against the running scene and keeps their replies.
#include "platform/desktop/console_overlay.h"

#include "platform/core/log.h"
#include "platform/scene/director.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

TEST(ConsoleOverlay, RunsCommandsOnTheRunningSceneAndLogsTheirReplies) {
    SceneDirector& director = SceneDirector::instance();
    ASSERT_TRUE(director.load("empty"));
    ConsoleOverlay console(director);
    EXPECT_FALSE(console.visible());
    console.toggle();
    EXPECT_TRUE(console.visible());

    console.run("new Crate 1 2 3");
    console.run("tag @Crate wall");
    console.run("count wall");
    console.run("explode everything");
    const std::string& log = console.log();
    EXPECT_NE(log.find("> new Crate 1 2 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find(R"({"count":"wall","value":1})"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("error")"), std::string::npos) << "an unknown command says so: " << log;
    ASSERT_EQ(director.scene()->findWithTag("wall").size(), 1u);
    EXPECT_EQ(director.scene()->findWithTag("wall")[0]->transform().position(), (Vec3{1, 2, 3}));
    director.load("empty");
}

TEST(ConsoleOverlay, ItsLogListenerEndsWithItAndBadNumbersAreReplies) {
    SceneDirector& director = SceneDirector::instance();
    ASSERT_TRUE(director.load("empty"));
    {
        ConsoleOverlay console(director);
        console.run("log on");
        log::info("seen by the console");
        console.run("destroy @99999999999");
        EXPECT_NE(console.log().find("seen by the console"), std::string::npos) << console.log();
        EXPECT_NE(console.log().find("no entity @99999999999"), std::string::npos) << console.log();
    }
    // The game goes on logging after its console is gone (at shutdown, or a console of a test).
    log::info("after the console");
    director.load("empty");
}

} // namespace
} // namespace destruct::test
