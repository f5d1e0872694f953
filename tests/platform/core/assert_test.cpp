// DESTRUCT_ASSERT: a test build stops at file:line with the message; a release build logs once a call
// site and the caller goes on with its safe path.
#include "platform/core/assert.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace destruct {
namespace {

/// The release behaviour for one test, with the log lines it wrote.
class ReleaseContracts : public ::testing::Test {
  protected:
    ReleaseContracts() {
        contract::setOnBreach(contract::OnBreach::LogOnce);
        log::setListener([this](log::Level, const std::string& line) { lines.push_back(line); });
    }
    ~ReleaseContracts() override {
        log::setListener({});
        contract::setOnBreach(contract::OnBreach::Abort);
    }
    std::vector<std::string> lines;
};

int slotOrFirst(const std::vector<int>& slots, int i) {
    if (!DESTRUCT_ASSERT(i >= 0 && i < int(slots.size()), "slot index past the end")) return slots.front();
    return slots[size_t(i)];
}

int slotOrLast(const std::vector<int>& slots, int i) {
    if (!DESTRUCT_ASSERT(i >= 0 && i < int(slots.size()), "slot index past the end")) return slots.back();
    return slots[size_t(i)];
}

TEST_F(ReleaseContracts, ABreachTakesTheSafePathAndIsLoggedOnceForItsCallSite) {
    std::vector<int> slots{10, 20, 30};
    EXPECT_EQ(slotOrFirst(slots, 1), 20);
    EXPECT_TRUE(lines.empty()) << "a kept contract says nothing";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slotOrFirst(slots, 7), 10);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("assert_test.cpp:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("slot index past the end"), std::string::npos) << lines[0];
    EXPECT_EQ(slotOrLast(slots, -1), 30);
    EXPECT_EQ(lines.size(), 2u) << "another call site reports its own first breach";
}

TEST(TestBuildContracts, ABreachStopsAtFileAndLineWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(contract::onBreach(), contract::OnBreach::Abort) << "test builds stop at a broken contract";
    std::vector<int> slots{1};
    EXPECT_DEATH(slotOrFirst(slots, 3),
                 "assert_test\\.cpp:[0-9]+: contract broken: slot index past the end \\(i >= 0 && i < int");
}

} // namespace
} // namespace destruct
