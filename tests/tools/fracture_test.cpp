// Fragment sets: every shipped set fills its block with closed convex pieces centred on their own
// centroids, piece counts rise with the debris level, and the fracture tool rebuilds sets reproducibly.
#include "platform/core/mesh_data.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/template.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace destruct::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Checks the pieces that blocks break into, by geometry and by physics. listedBlocks reads the
// shapes and builds a reference solid for each, setsOf finds the sets on disk, and checkAllSets
// passes each of them to checkSet. The meshes must already be loaded into the global MeshLibrary,
// which the calling test does. The same checks serve the shipped assets and the sets that the
// fracture tool cuts from two probe shapes; further tests clone the templates, let them rest in a
// scene and give the tool faulty lists.
constexpr int kLevels = 6;
constexpr float kTolerance = 1e-4f; // metres: coordinates are written to 0.1 mm

const std::string kAssets = sourcePath("/assets");

// A file that cannot be opened gives an empty string, which json::parse then rejects with an
// exception.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A block as listed for the tool, with the engine's own mesh of it as the reference solid.
struct Block {
    std::string name;
    MeshData solid;
};

std::vector<Block> listedBlocks(const std::string& shapesFile) {
    std::vector<Block> blocks;
    json j = json::parse(readText(shapesFile));
    for (auto& s : j["shapes"]) {
        Block b{s["name"], {}};
        // Any kind other than box is built as a cylinder. When the list gives no sides, 24 is
        // used; the pieces must be cut from the same outline, or the spill and volume checks would
        // compare different solids.
        if (s["kind"] == "box")
            b.solid = makeCube({s["size"][0], s["size"][1], s["size"][2]});
        else
            b.solid = makeCylinder(s["radius"], s["height"], s.value("sides", 24));
        blocks.push_back(std::move(b));
    }
    return blocks;
}

std::vector<std::string> setsOf(const std::string& assets, const std::string& shape, int level) {
    std::vector<std::string> sets;
    // Counts up from v0 and stops at the first missing file, so variants must be numbered without
    // gaps: with v0, v1 and v3 on disk, two sets are found.
    for (int v = 0; fs::exists(assets + "/templates/fragments/" + shape + "/l" + std::to_string(level) +
                               "_v" + std::to_string(v) + ".json");
         ++v)
        sets.push_back("l" + std::to_string(level) + "_v" + std::to_string(v));
    return sets;
}

/// Signed volume: positive when the triangles wind counter-clockwise seen from outside.
double signedVolume(const MeshData& m) {
    // Each triangle spans a tetrahedron with the origin, whose signed volume is a sixth of the
    // triple product. On a closed mesh the parts outside the solid cancel out, so the origin may
    // lie anywhere.
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        v += dot(m.vertices[m.indices[i]], cross(m.vertices[m.indices[i + 1]], m.vertices[m.indices[i + 2]]));
    return v / 6;
}

Vec3 volumeCentroid(const MeshData& m) {
    Vec3 sum;
    double total = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]], c = m.vertices[m.indices[i + 2]];
        float v = dot(a, cross(b, c));
        // A tetrahedron with one corner at the origin has its centroid at (a + b + c) / 4. The
        // sixth is missing from both this sum and the total, so it drops out in the division. The
        // mesh must enclose some volume, as the total is the divisor.
        sum += (a + b + c) * (v / 4);
        total += v;
    }
    return sum / float(total);
}

/// Largest distance of `p` outside any face plane of `m` (negative when strictly inside).
float outside(const MeshData& m, Vec3 p) {
    // Starts far below any real distance, so the first usable face replaces it. The result is
    // meaningful for a convex solid, where inside means behind every face: for a 1 m cube around
    // the origin, the centre gives -0.5 and (0.7, 0, 0) gives 0.2.
    float worst = -1e9f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]];
        Vec3 n = cross(m.vertices[m.indices[i + 1]] - a, m.vertices[m.indices[i + 2]] - a);
        if (n.length() < 1e-9f) continue; // the cylinder's caps have zero-area triangles at the axis
        worst = std::max(worst, dot(n.normalized(), p - a));
    }
    return worst;
}

bool everyEdgeMeetsItsTwin(const MeshData& m) {
    // Counts edges with their direction. In a closed mesh with consistent winding, each directed
    // edge occurs once and its reverse once. A hole leaves an edge without its reverse, and a
    // flipped triangle repeats a direction. Edges are compared by vertex index, so neighbouring
    // triangles must share vertices; equal positions under different indices do not match.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e)
            edges[{m.indices[i + e], m.indices[i + (e + 1) % 3]}]++;
    for (auto& [edge, count] : edges)
        if (count != 1 || edges.count({edge.second, edge.first}) != 1) return false;
    // An empty mesh has no unmatched edge, so it has to be refused separately.
    return !edges.empty();
}

/// Checks one set written under `assets`; returns its piece count.
size_t checkSet(const std::string& assets, const Block& block, const std::string& set) {
    SCOPED_TRACE(block.name + " " + set);
    json root = json::parse(readText(assets + "/templates/fragments/" + block.name + "/" + set + ".json"));
    double total = 0;
    for (auto& piece : root["children"]) {
        std::string name = piece["name"];
        SCOPED_TRACE(name);
        // The mesh name repeats the template's path below fragments and adds the piece name, which
        // ties the two kinds of file together.
        std::string mesh = "fragments/" + block.name + "/" + set + "/" + name;
        EXPECT_EQ(piece["tag"], "Debries");
        // Whole objects are compared, so an extra or missing field fails as well as a wrong value,
        // and the order of the components is fixed.
        EXPECT_EQ(piece["components"][0], json({{"type", "MeshFilter"}, {"mesh", mesh}}));
        EXPECT_EQ(piece["components"][1], json({{"type", "MeshRenderer"}}));
        EXPECT_EQ(piece["components"][2], json({{"type", "MeshCollider"}, {"mesh", mesh}, {"convex", true}}));
        auto data = MeshLibrary::global().find(mesh);
        if (!data) {
            // Carries on with the other pieces. The volume of the missing one is not added, so the
            // total below may fail too.
            ADD_FAILURE() << "no mesh " << mesh;
            continue;
        }
        EXPECT_TRUE(everyEdgeMeetsItsTwin(*data));
        EXPECT_GT(signedVolume(*data), 0);
        Vec3 centroid = volumeCentroid(*data);
        EXPECT_LT(centroid.length(), 1e-3f) << "mesh not centred on its centroid";
        Vec3 at{piece["position"][0], piece["position"][1], piece["position"][2]};
        // Two uses of outside(): dent tests the piece's vertices against its own faces, and in a
        // convex piece none lies in front of a face. spill tests them against the whole block,
        // after moving them by the piece's position because the mesh is stored around its own
        // centroid.
        float dent = -1e9f, spill = -1e9f;
        for (Vec3 v : data->vertices) {
            dent = std::max(dent, outside(*data, v));
            spill = std::max(spill, outside(block.solid, at + v));
        }
        EXPECT_LE(dent, kTolerance) << "not convex";
        EXPECT_LE(spill, kTolerance) << "reaches out of the block";
        total += signedVolume(*data);
    }
    // With every piece inside the block, a matching total means little is missing. For the 0.7 x
    // 0.2 x 0.4 probe slab of 0.056 cubic metres, the allowance is 0.00028. A gap and an equal
    // overlap would cancel here; overlaps are what the resting test looks for.
    EXPECT_NEAR(total / block.solid.volume(), 1.0, 0.005);
    return root["children"].size();
}

/// Checks every set of every block: at least three variants a level and more pieces at each level.
void checkAllSets(const std::string& assets, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        size_t fewestBefore = 0, mostBefore = 0;
        for (int level = 0; level < kLevels; ++level) {
            auto sets = setsOf(assets, block.name, level);
            EXPECT_GE(sets.size(), 3u) << block.name << " level " << level;
            // With no sets found, fewest stays at its maximum and the comparison with the level
            // before passes, so the missing sets are reported by the count check alone.
            size_t fewest = SIZE_MAX, most = 0;
            for (auto& set : sets) {
                size_t n = checkSet(assets, block, set);
                fewest = std::min(fewest, n);
                most = std::max(most, n);
            }
            if (level > 0) {
                // The smallest set of a level must beat the largest of the level before: after
                // counts of 4, 5 and 6, a level with 7, 8 and 9 passes and one with 6, 8 and 9
                // fails.
                EXPECT_GT(fewest, mostBefore) << block.name << " level " << level;
            }
            fewestBefore = fewest;
            mostBefore = most;
        }
        // After the loop, fewestBefore holds the count of the last level, 5.
        EXPECT_GE(fewestBefore, 16u) << block.name << ": the finest level is hardly finer than the coarsest";
    }
}

TEST(FragmentSets, ShippedSetsFillTheirBlocksWithConvexPieces) {
    // Has to come before checkAllSets, which looks the meshes up by name in this library.
    EXPECT_THAT(MeshLibrary::global().loadDirectory(kAssets + "/meshes"), IsEmpty());
    auto blocks = listedBlocks(kAssets + "/fracture/shapes.json");
    // Without blocks the checks below would loop over nothing and pass.
    ASSERT_FALSE(blocks.empty());
    checkAllSets(kAssets, blocks);
}

TEST(FragmentSets, ShippedTemplatesCloneAsTaggedPiecesAtTheirCentroids) {
    for (const char* type : {"MeshFilter", "MeshRenderer", "MeshCollider"})
        if (!ComponentRegistry::has(type)) GTEST_SKIP() << type << " is not registered in this build";
    // A local library keeps these templates out of the global one that other tests use.
    TemplateLibrary library;
    for (const Block& block : listedBlocks(kAssets + "/fracture/shapes.json")) {
        for (auto& entry : fs::directory_iterator(kAssets + "/templates/fragments/" + block.name)) {
            std::string text = readText(entry.path());
            std::string name = "fragments/" + block.name + "/" + entry.path().stem().string();
            ASSERT_THAT(library.loadText(name, text, entry.path().string()), IsEmpty());
            json children = json::parse(text)["children"];
            Entity& root = library.find(name)->root();
            // Stops the test on a mismatch, because the loop indexes the children by the count
            // from the JSON.
            ASSERT_EQ(root.transform().childCount(), children.size()) << name;
            for (size_t i = 0; i < children.size(); ++i) {
                Entity& piece = *root.transform().child(i);
                auto& p = children[i]["position"];
                EXPECT_EQ(piece.tag(), "Debries");
                EXPECT_EQ(piece.transform().localPosition(), (Vec3{p[0], p[1], p[2]})) << name << "/" << i;
                std::vector<std::string> types;
                for (auto& c : piece.components())
                    types.push_back(c->typeName());
                // Compares in order, so the components must also be added in the sequence the
                // template lists them.
                EXPECT_THAT(types, ::testing::ElementsAre("MeshFilter", "MeshRenderer", "MeshCollider"));
            }
        }
    }
}

using FragmentSetPhysics = SceneTestContext;

// Pieces of one block touch without overlapping: cloned whole with a weightless body each, a set must
// stay as it is instead of bursting apart.
TEST_F(FragmentSetPhysics, ClonedSetsRestWithoutPushingApart) {
    for (const char* type : {"MeshFilter", "MeshRenderer", "MeshCollider", "Rigidbody"})
        if (!ComponentRegistry::has(type)) GTEST_SKIP() << type << " is not registered in this build";
    ASSERT_THAT(MeshLibrary::global().loadDirectory(kAssets + "/meshes"), IsEmpty());
    std::vector<std::pair<Entity*, Vec3>> pieces;
    float x = 0;
    for (const Block& block : listedBlocks(kAssets + "/fracture/shapes.json")) {
        for (int level = 0; level < kLevels; ++level) {
            for (auto& set : setsOf(kAssets, block.name, level)) {
                json t = json::parse(
                    readText(kAssets + "/templates/fragments/" + block.name + "/" + set + ".json"));
                // The templates hold colliders but no bodies, so one is added to each piece in the
                // JSON before loading. Gravity is off because there is no floor: any movement then
                // comes from the pieces pushing each other.
                for (auto& piece : t["children"])
                    piece["components"].push_back({{"type", "Rigidbody"}, {"useGravity", false}});
                // The resting/ prefix keeps these altered templates apart from the shipped names
                // in the global library.
                Entity* root = scene().instantiate(
                    templateFrom("resting/" + block.name + "/" + set, t.dump()), {x, 0, 0}, Quat::identity());
                x += 4; // apart from the next set
                // Start positions are noted before the first frame runs, as the reference for how
                // far each piece drifts.
                for (Entity* piece : root->transform().children())
                    pieces.push_back({piece, piece->transform().position()});
            }
        }
    }
    // About 15 frames at the fixture's default step of 1/60 s.
    simulate(0.25);
    float fastest = 0, farthest = 0;
    for (auto [piece, start] : pieces) {
        // The speed shows a push that is still going on, and the distance one that has already
        // died down.
        fastest = std::max(fastest, piece->get<Rigidbody>()->velocity().length());
        farthest = std::max(farthest, distance(piece->transform().position(), start));
    }
    EXPECT_LT(fastest, 0.02f);
    EXPECT_LT(farthest, 0.005f);
}

// The tool is built beside the game; a build without it skips these.
class FractureTool : public ::testing::Test {
  protected:
    void SetUp() override {
        tool_ = (fs::path(destructBinary()).parent_path() / "fracture").string();
        if (!fs::exists(tool_)) GTEST_SKIP() << "fracture is not built";
    }

    struct Run {
        int status = -1;
        std::string errors;
    };

    /// Runs the tool on `shapes` (written to a file) into `assets`.
    Run fracture(const std::string& shapes, const std::string& assets) {
        // Each run gets its own directory for the list and the error text, so two runs in one test
        // do not mix.
        std::string dir = makeTempDir();
        std::ofstream(dir + "/shapes.json") << shapes;
        std::string cmd =
            "'" + tool_ + "' '" + dir + "/shapes.json' '" + assets + "' 2>'" + dir + "/err' >/dev/null";
        int st = std::system(cmd.c_str());
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, readText(dir + "/err")};
    }

    std::string tool_;
};

// The slab has three different edge lengths, so swapped axes would make pieces reach out of the
// reference block. The drum states its sides, so the default of 24 plays no part.
constexpr const char* kProbeShapes = R"({"shapes": [
    {"name": "probe_slab", "kind": "box", "size": [0.7, 0.2, 0.4]},
    {"name": "probe_drum", "kind": "cylinder", "radius": 0.4, "height": 0.5, "sides": 7}]})";

TEST_F(FractureTool, CutsNewShapesIntoSoundSets) {
    std::string assets = makeTempDir();
    ASSERT_EQ(fracture(kProbeShapes, assets).status, 0);
    // The run keeps its own copy of the list in a directory that is not returned, so it is written
    // again here for listedBlocks to read.
    std::ofstream(assets + "/shapes.json") << kProbeShapes;
    EXPECT_THAT(MeshLibrary::global().loadDirectory(assets + "/meshes"), IsEmpty());
    checkAllSets(assets, listedBlocks(assets + "/shapes.json"));
}

TEST_F(FractureTool, SameListGivesTheSameFilesAndVariantsDiffer) {
    std::string first = makeTempDir(), second = makeTempDir();
    ASSERT_EQ(fracture(kProbeShapes, first).status, 0);
    ASSERT_EQ(fracture(kProbeShapes, second).status, 0);
    int files = 0;
    for (auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        files++;
        // Compares the full text of both files. One missing from the second run reads as empty and
        // so differs from any file with content.
        EXPECT_EQ(readText(entry.path()), readText(second / fs::relative(entry.path(), first)))
            << entry.path();
    }
    // Two shapes, a mesh file and a template file for each set, six levels and three variants: 72
    // files.
    EXPECT_EQ(files, 2 * 2 * kLevels * 3);
    std::string meshes = first + "/meshes/fragments/probe_slab/";
    EXPECT_NE(readText(meshes + "l2_v0.json"), readText(meshes + "l2_v1.json"));
}

TEST_F(FractureTool, BadShapesAreNamedByFieldAndWriteNothing) {
    // Each message starts with the index and field of the faulty entry. The cases cover wrong
    // values as well as a field that is left out, the radius of the first rod.
    struct Case {
        const char* shape;
        const char* message;
    } cases[] = {
        {R"({"name": "../escape", "kind": "box", "size": [1, 1, 1]})", "shapes[0].name: expected letters"},
        {R"({"name": "blob", "kind": "sphere"})", "shapes[0].kind: expected \"box\" or \"cylinder\""},
        {R"({"name": "flat", "kind": "box", "size": [1, 0, 1]})", "shapes[0].size: expected [x, y, z]"},
        {R"({"name": "huge", "kind": "box", "size": [1, 9, 1]})", "shapes[0].size: expected [x, y, z]"},
        {R"({"name": "rod", "kind": "cylinder", "height": 1})", "shapes[0].radius: expected metres"},
        {R"({"name": "rod", "kind": "cylinder", "radius": 0.1, "height": 1, "sides": 2})", "shapes[0].sides"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Only the parent directory exists, so finding this folder afterwards means the tool wrote
        // something.
        std::string assets = makeTempDir() + "/assets";
        Run run = fracture(std::string(R"({"shapes": [)") + c.shape + "]}", assets);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.errors, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(assets)) << "wrote files for a rejected shape";
    }
}

TEST_F(FractureTool, ATwiceListedNameIsRefusedAndTheRestStillCut) {
    std::string assets = makeTempDir();
    Run run = fracture(R"({"shapes": [{"name": "twin", "kind": "box", "size": [0.2, 0.2, 0.2]},
                                      {"name": "twin", "kind": "box", "size": [0.4, 0.2, 0.2]}]})",
                       assets);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("shapes[1].name: \"twin\" twice"));
    // This is the third variant of the finest level, so the first twin was cut through to its last
    // level in spite of the error.
    EXPECT_TRUE(fs::exists(assets + "/templates/fragments/twin/l5_v2.json"));
}

TEST_F(FractureTool, AnUnreadableListIsReported) {
    // The value of shapes is a number instead of an array; the message then names the file and no
    // entry index.
    Run run = fracture("{\"shapes\": 3}", makeTempDir());
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("shapes.json: shapes: expected {\"shapes\": [...]}"));
}

} // namespace
} // namespace destruct::test
