// The include boundary checker passes the shipped tree and names file and line of every kind of breach.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace destruct::test {
namespace {

using Check = CommandRun;

// Runs the include boundary checker on the real source tree, which must pass, and on a small tree
// built from a table of one-include files. The table mixes forbidden and allowed includes, so the
// test catches a checker that misses a breach as well as one that reports too much. A single run
// covers the whole fixture tree, and its combined output is then searched once for each file and
// once for the total.
Check runBoundaryCheck(const std::string& root) {
    return runCommand(boundaryCheckBinary() + " '" + root + "' 2>&1");
}

TEST(BoundaryCheck, TheSourceTreeKeepsItsBoundaries) {
    // An empty relative path gives the source root itself, so the checker sees the real tree under
    // the same folder names that the fixture imitates.
    Check c = runBoundaryCheck(sourcePath(""));
    EXPECT_EQ(c.status, 0) << c.output;
}

/// One fixture file: its include sits on line 2, under a heading comment.
struct FixtureFile {
    // Relative to the fixture root. The path matters as much as the include:
    // platform/scene/entity.h is a breach in src/platform/gl/draw_pass.cpp and allowed in
    // src/platform/render/frame.cpp.
    const char* path;
    const char* include;
    const char* breach; // the start of the report for it, or nullptr when the include is allowed
};

// Many rules appear from both sides: destruction may not include explosions, while explosions may
// include destruction. Some rows test the reading of the line itself: "#  include" with inner
// spaces still counts, and an include behind // does not. Paths must be unique, since a repeated
// one would overwrite the earlier file and leave its expectation without a source. To add a rule,
// add a row with the start of its report, and one with nullptr for the nearest allowed use.
const FixtureFile kFixture[] = {
    {"src/game/window_peek.cpp", "#include <SDL2/SDL.h>", "SDL headers belong to src/platform"},
    {"src/destruction/shatter.h", "#  include \"btBulletDynamicsCommon.h\"",
     "Bullet headers belong to src/platform"},
    {"tools/maker/main.cpp", "#include <sqlite3.h>", "SQLite headers belong to src/platform"},
    {"tests/game/tls_test.cpp", "#include <openssl/ssl.h>", "OpenSSL headers belong to src/platform"},
    {"server/screen.cpp", "#include <SDL.h>", "SDL headers belong to src/platform"},
    {"bench/draw_bench.cpp", "#include <epoxy/gl.h>", "epoxy headers belong to src/platform"},
    {"src/ui/menu.cpp", "#include <imgui/imgui.h>", "ImGui headers belong to src/platform"},
    {"src/platform/gl/draw_pass.cpp", "#include \"platform/scene/entity.h\"",
     "the GL back end draws the frame packet and never reads the scene"},
    {"src/platform/desktop/widget_painter.cpp", "#include \"platform/ui/slider.h\"",
     "the widget painter draws the frame packet's widget items and never reads the scene or its widgets"},
    {"src/platform/desktop/internal/widget_looks.h", "#include \"platform/scene/entity.h\"",
     "the widget painter draws the frame packet's widget items and never reads the scene or its widgets"},
    {"src/platform/desktop/widget_input.cpp", "#include \"platform/ui/dropdown.h\"", nullptr},
    {"src/platform/desktop/widget_looks.cpp", "#include \"platform/render/widget_packet.h\"", nullptr},
    {"src/game/rig.cpp", "#include \"platform/physics/internal/world_state.h\"",
     "only the physics module, its tests and the benchmarks include its internal headers"},
    {"tests/platform/ui/peek_test.cpp", "#include \"platform/physics/internal/world_state.h\"",
     "only the physics module, its tests and the benchmarks include its internal headers"},
    {"src/settings/budget.cpp", "#include \"destruction/debrie_set.h\"",
     "settings sits below destruction and reaches it through a hook it sets"},
    {"src/destruction/sticky.cpp", "#include \"explosions/charge.h\"",
     "destruction sits below explosions and reaches it through a hook it sets"},
    {"src/explosions/blast.cpp", "#include \"destruction/destructer.h\"", nullptr},
    {"src/platform/scene/hook.cpp", "#include \"game/game_scene.h\"",
     "platform sits below game and reaches it through a hook it sets"},
    {"src/platform/ui/slider_peek.cpp", "#include \"settings/settings.h\"",
     "platform sits below settings and reaches it through a hook it sets"},
    {"src/ui/editor_peek.cpp", "#include \"builder/builder.h\"",
     "ui sits below builder and reaches it through a hook it sets"},
    {"src/controls/aim.cpp", "#include \"weapons/slite.h\"",
     "controls sits below weapons and reaches it through a hook it sets"},
    {"src/maps/share.cpp", "#include \"workshop/database_manager.h\"",
     "maps sits below workshop and reaches it through a hook it sets"},
    {"src/workshop/panel.cpp", "#include \"builder/builder.h\"",
     "workshop sits below builder and reaches it through a hook it sets"},
    {"src/game/main_scene.cpp", "#include \"app/app.h\"",
     "game sits below app and reaches it through a hook it sets"},
    {"src/builder/hud.cpp", "#include \"ui/hud.h\"", nullptr},
    {"src/app/run.cpp", "#include \"game/game_scene.h\"", nullptr},
    {"src/weapons/aim.cpp", "#include \"controls/jost.h\"", nullptr},
    {"src/ui/menu_page.cpp", "#include \"destruction/debrie_set.h\"", nullptr},
    {"src/platform/render/window.cpp", "#include <SDL2/SDL.h>", nullptr},
    {"src/platform/render/frame.cpp", "#include \"platform/scene/entity.h\"", nullptr},
    {"src/platform/physics/world.cpp", "#include \"platform/physics/internal/world_state.h\"", nullptr},
    {"tests/platform/physics/world_test.cpp", "#include \"platform/physics/internal/world_state.h\"",
     nullptr},
    {"bench/stress_bench.cpp", "#include \"platform/physics/internal/stress_solver.h\"", nullptr},
    {"tests/platform/store/raw_test.cpp", "#include <sqlite3.h>", nullptr},
    {"server/db.cpp", "#include <pqxx/pqxx>", nullptr},
    {"tests/server/tls_fixture.cpp", "#include <openssl/ssl.h>", nullptr},
    {"bench/raw_world.h", "#include <btBulletDynamicsCommon.h>", nullptr},
    {"bench/solver_bench.cpp", "#include \"platform/physics/internal/stress_solver.h\"", nullptr},
    {"src/game/scene_setup.cpp", "#include \"platform/physics/rigidbody.h\"", nullptr},
    {"src/game/notes.cpp", "// #include <SDL.h> would pull the window in", nullptr},
};

TEST(BoundaryCheck, EveryKindOfBreachIsNamedByFileAndLine) {
    std::string root = makeTempDir();
    for (const FixtureFile& f : kFixture) {
        std::filesystem::path path = std::filesystem::path(root) / f.path;
        // Several fixtures share a folder; create_directories accepts one that already exists.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "// fixture\n" << f.include << "\n";
    }
    // The checker runs only after every fixture is written, so one output holds all the reports.
    Check c = runBoundaryCheck(root);
    EXPECT_EQ(c.status, 1) << c.output;
    int breaches = 0;
    for (const FixtureFile& f : kFixture) {
        // The colon closes the path, so the search looks for a report on this file and not for a
        // mere mention of a longer name that begins the same way.
        std::string where = std::string(f.path) + ":";
        if (!f.breach) {
            // An allowed file must not be reported on any line, so the search stops at the colon
            // and names no line number.
            EXPECT_EQ(c.output.find(where), std::string::npos) << f.path << " is allowed\n" << c.output;
            continue;
        }
        ++breaches;
        // For the first row this looks for "src/game/window_peek.cpp:2: SDL headers belong to
        // src/platform". Only the start of the message is given, so the checker may add more after
        // it.
        EXPECT_NE(c.output.find(where + "2: " + f.breach), std::string::npos) << f.path << "\n" << c.output;
    }
    // The total guards against reports that the loop does not look for, such as the same include
    // counted twice. It is counted from the table, 21 breaches in 40 rows at present, so new rows
    // need no change here.
    EXPECT_NE(c.output.find(std::to_string(breaches) + " include(s) cross"), std::string::npos) << c.output;
}

} // namespace
} // namespace destruct::test
