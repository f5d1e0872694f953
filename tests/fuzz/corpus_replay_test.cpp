// Every seed and every input that ever crashed a fuzz target, replayed through the same entry points.
#include "fuzz/fuzz_targets.h"
#include "support/test_paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace destruct::fuzz {
namespace {

namespace fs = std::filesystem;

// Replays stored inputs through the fuzz targets as ordinary tests. Each parameter names both a
// registered target and its corpus directory, and every regular file there goes to the target as
// raw bytes. A broken require aborts the whole program rather than failing one test.
class CorpusReplay : public testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryCorpusFileRunsCleanly) {
    const FuzzTarget* target = findFuzzTarget(GetParam());
    ASSERT_NE(target, nullptr);
    fs::path dir = ::sourcePath("/tests/fuzz/corpus/" + GetParam());
    ASSERT_TRUE(fs::is_directory(dir)) << dir << ": each target keeps a seed corpus";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().string());
        target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    // An empty directory would otherwise pass without running anything.
    EXPECT_GT(files, 0u);
}

// Names must match the registered ones exactly; a target left out of this list is not replayed,
// even when linked in.
INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay,
                         testing::Values("maptext", "nickname", "form", "templates", "meshes", "sounds",
                                         "prefs", "console", "server", "register_reply", "login_reply",
                                         "slot_reply", "upload_reply", "availability_reply", "count_reply",
                                         "random_map_reply", "vote_reply"));

} // namespace
} // namespace destruct::fuzz
