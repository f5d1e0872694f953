// Mesh files: one mesh a file, or many named meshes in one file, with problems named by file and mesh.
#include "platform/core/mesh_data.h"
#include "support/run_game.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace destruct::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Writes small mesh files into temporary directories, loads each directory into the global
// library, and checks the names found and the errors returned. A mesh is named by its file's path
// below the loaded directory without the extension, followed by its own key when the file holds
// named meshes. The library is shared by the tests, so they use different file names and a mesh
// left by one cannot satisfy another.
constexpr const char* kTriangle = R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2]})";

// Returns the directory to load, not the file's path, because relative decides the mesh's name.
// The folders come first, as a file stream does not create them, and the temporary stream is
// closed before the return, so a loader sees the whole text.
std::string writeMeshes(const std::string& relative, const std::string& text) {
    std::string dir = makeTempDir();
    std::filesystem::path file = std::filesystem::path(dir) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    return dir;
}

TEST(MeshFiles, OneFileHoldsManyNamedMeshes) {
    std::string dir =
        writeMeshes("frag/set_a.json", std::string(R"({"meshes": {"p0": )") + kTriangle +
                                           R"(, "p1": {"vertices": [[0,0,0],[2,0,0],[0,2,0],[0,0,2]],
                                                           "indices": [0,2,1, 0,1,3, 0,3,2, 1,2,3]}}})");
    EXPECT_THAT(MeshLibrary::global().loadDirectory(dir), IsEmpty());
    auto p0 = MeshLibrary::global().find("frag/set_a/p0");
    auto p1 = MeshLibrary::global().find("frag/set_a/p1");
    ASSERT_TRUE(p0 && p1);
    EXPECT_EQ(p0->vertices.size(), 3u);
    // A corner tetrahedron with three edges of 2 has volume 2 * 2 * 2 / 6.
    EXPECT_NEAR(p1->volume(), 8.0f / 6.0f, 1e-5f);
    EXPECT_FALSE(MeshLibrary::global().find("frag/set_a"));
}

TEST(MeshFiles, ASingleMeshFileIsNamedAfterItsPath) {
    std::string dir = writeMeshes("props/tri.json", kTriangle);
    EXPECT_THAT(MeshLibrary::global().loadDirectory(dir), IsEmpty());
    auto tri = MeshLibrary::global().find("props/tri");
    ASSERT_TRUE(tri);
    EXPECT_THAT(tri->indices, ElementsAre(0u, 1u, 2u));
}

TEST(MeshFiles, ABadMeshIsNamedAndItsNeighboursStillLoad) {
    std::string dir =
        writeMeshes("frag/set_b.json", std::string(R"({"meshes": {"good": )") + kTriangle +
                                           R"(, "bad": {"vertices": [[0,0,0]], "indices": [0,1,2]}}})");
    // The bad mesh has one vertex, yet its indices ask for three.
    auto errors = MeshLibrary::global().loadDirectory(dir);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("frag/set_b.json: meshes.bad: expected \"vertices\""));
    EXPECT_TRUE(MeshLibrary::global().find("frag/set_b/good"));
    EXPECT_FALSE(MeshLibrary::global().find("frag/set_b/bad"));
}

TEST(MeshFiles, AMeshWithoutATriangleIsAnError) {
    // No vertices at all, then one vertex but no indices: both must give the same message.
    for (const char* text :
         {R"({"vertices": [], "indices": []})", R"({"vertices": [[0,0,0]], "indices": []})"}) {
        std::string dir = writeMeshes("props/empty.json", text);
        EXPECT_THAT(MeshLibrary::global().loadDirectory(dir),
                    ElementsAre(HasSubstr("props/empty.json: expected \"vertices\"")))
            << text;
    }
}

TEST(MeshFiles, MeshesMustBeAnObject) {
    std::string dir = writeMeshes("frag/set_c.json", R"({"meshes": [1, 2]})");
    EXPECT_THAT(MeshLibrary::global().loadDirectory(dir),
                ElementsAre(HasSubstr("frag/set_c.json: meshes: expected an object of named meshes")));
}

} // namespace
} // namespace destruct::test
