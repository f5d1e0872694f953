// Loading designer materials from JSON files: fields, arrays of materials and errors naming the field.
#include "platform/render/material_library.h"

#include "support/run_game.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace destruct::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Looks up built-in materials, loads others from JSON files or text, and compares the resulting
// fields or the returned problem messages. Loading reports problems as a list of strings, and an
// empty list means all was read. Each test uses its own MaterialLibrary, so nothing loaded or
// edited here reaches the global one.
TEST(MaterialLibrary, BuiltInsIncludeTheMaterialsTheGameComparesByName) {
    MaterialLibrary lib;
    for (const char* name : {"Default", "Stone", "Brick", "Wood", "Glass", "Sky"})
        EXPECT_NE(lib.find(name), nullptr) << name;
    EXPECT_TRUE(lib.find("Glass")->isTransparent());
    EXPECT_EQ(lib.find("Sky")->kind, MaterialKind::Sky);
}

TEST(MaterialLibrary, LoadsEveryFieldAndArraysOfMaterials) {
    std::string dir = makeTempDir();
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // loadDirectory reads it.
    std::ofstream(dir + "/skies.json") << R"([
        {"name": "Dusk", "kind": "sky", "color": [0.2, 0.1, 0.3], "horizonColor": [0.9, 0.5, 0.3, 1]},
        {"name": "Red Glass", "kind": "glass", "color": [1, 0, 0, 0.5], "mainTexture": "", "smoothness": 0.8}])";
    std::ofstream(dir + "/marble.json")
        << R"({"name": "Marble", "color": [1, 1, 1, 1], "mainTexture": "stone",
        "tiling": 2})";
    MaterialLibrary lib;
    EXPECT_THAT(lib.loadDirectory(dir), IsEmpty());

    auto dusk = lib.find("Dusk");
    ASSERT_NE(dusk, nullptr);
    EXPECT_EQ(dusk->kind, MaterialKind::Sky);
    // The file gives three colour components; alpha is filled in as 1.
    EXPECT_EQ(dusk->color, (Color{0.2f, 0.1f, 0.3f, 1}));
    EXPECT_EQ(dusk->horizonColor, (Color{0.9f, 0.5f, 0.3f, 1}));
    EXPECT_TRUE(lib.find("Red Glass")->isTransparent());
    EXPECT_FLOAT_EQ(lib.find("Red Glass")->smoothness, 0.8f);
    EXPECT_EQ(lib.find("Marble")->mainTexture, "stone");
    EXPECT_FLOAT_EQ(lib.find("Marble")->tiling, 2);
}

TEST(MaterialLibrary, ProblemsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text has a single mistake and must give exactly one message. For an array the file name
    // carries the zero-based index, so the second material is m.json[1].
    const Case cases[] = {
        {R"({"color": [1, 1, 1]})", "m.json: name: missing"},
        {R"({"name": "A", "kind": "metal"})", "m.json: kind: expected \"opaque\", \"glass\" or \"sky\""},
        {R"({"name": "A", "color": [1, 1]})", "m.json: color: expected [r, g, b] or [r, g, b, a]"},
        {R"({"name": "A", "colour": [1, 1, 1]})", "m.json: colour: unknown field"},
        {R"([{"name": "A"}, {"name": 3}])", "m.json[1]: name: expected a non-empty string"},
        {R"({"name": )", "m.json: not valid JSON"},
    };
    for (auto& c : cases) {
        MaterialLibrary lib;
        EXPECT_THAT(lib.loadText(c.text, "m.json"), ElementsAre(c.message)) << c.text;
    }
}

TEST(MaterialLibrary, AnEditedSharedMaterialReachesEveryUser) {
    MaterialLibrary lib;
    auto a = lib.find("Stone");
    // find() hands out a pointer to the library's own material, so this edit shows through the
    // pointer fetched earlier.
    lib.find("Stone")->mainTexture = "brick";
    EXPECT_EQ(a->mainTexture, "brick");
}

} // namespace
} // namespace destruct::test
