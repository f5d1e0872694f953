// A slot write cut short by kill -9: the slot keeps a whole map text, the earlier one or the new one.
#include "support/run_game.h"
#include "support/test_paths.h"

#include "maps/map_text.h"
#include "platform/store/pref_store.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace destruct::test {
namespace {

/// Starts the game on `scriptPath`, reads its output until `marker` appears, waits `after`, then kills it.
void killAfter(const std::string& scriptPath, const std::string& dataDir, const std::string& marker,
               std::chrono::milliseconds after) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's stdout becomes the pipe, so the parent can watch for the marker while the
        // game runs.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(destructBinary().c_str(), "destruct", "--headless", "--scene", "game", "--data-dir",
              dataDir.c_str(), "--exec", scriptPath.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the forked copy without running the test
        // process's exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    // The parent must drop its write end, or read() would never report end of file after an early
    // exit of the child and the loop would hang.
    close(out[1]);
    std::string seen;
    char buf[4096];
    ssize_t n;
    // Searching all the text so far finds a marker split across two reads.
    while (seen.find(marker) == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        seen.append(buf, size_t(n));
    std::this_thread::sleep_for(after);
    // SIGKILL cannot be caught, so the game gets no chance to finish or tidy up a write.
    kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_NE(seen.find(marker), std::string::npos) << "the script never reached its save loop";
}

TEST(SlotStore, AKilledSaveLeavesTheSlotTextWhole) {
    const std::string dir = makeTempDir();
    const std::string earlier = "0/0/0/110/0/0/0/0/100|0/0/10/110/0/0/0/0/100|%0/98";
    {
        // The inner scope destroys this store before the game opens the same directory.
        auto store = PrefStore::open(dir);
        store->setString("Map3", earlier);
    }
    std::string records;
    // Gives 40 x by 10 z by 5 y values, 2000 distinct positions: i = 1999 lands at x 19, y 15, z
    // 9.
    for (int i = 0; i < 2000; ++i)
        maptext::appendRecord(
            records, {0, 0, float(i % 40) - 20, 11.0f + float(i / 400), float(i / 40 % 10), 0, 0, 0, 1});
    std::string script = "frames 40\ncall Builder.BuildStart\nframes 5\ncall Builder.LoadFromString " +
                         records + "\nframes 260\necho saving\n";
    // One save per frame keeps writes coming, so the kill 300 ms after the marker is aimed into
    // this loop.
    for (int i = 0; i < 400; ++i)
        script += "call Builder.Save 3\nframes 1\n";
    const std::string scriptPath = dir + "/kill.txt";
    std::ofstream(scriptPath) << script;
    killAfter(scriptPath, dir, "\"saving\"", std::chrono::milliseconds(300));

    auto store = PrefStore::open(dir);
    const std::string slot = store->getString("Map3");
    std::string error;
    EXPECT_TRUE(maptext::checkMapText(slot, &error)) << error;
    // The moment of the kill decides which text survives, so either is accepted, but the new one
    // must have its full count and tail.
    const bool whole = slot == earlier || (maptext::countRecords(slot) == 2000 && slot.ends_with("%0/98"));
    EXPECT_TRUE(whole) << slot.substr(0, 200);
}

} // namespace
} // namespace destruct::test
