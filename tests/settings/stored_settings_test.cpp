// The stored settings table: its rows are usable, and loading makes every stored value a valid one.
#include "settings/stored_settings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace destruct::test {
namespace {

TEST(StoredSettingsTable, EveryRowHasOneKeyADefaultInItsRangeAControlAndAHandler) {
    std::set<std::string> names, keys;
    for (const StoredSetting& s : storedSettings()) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(names.insert(s.name).second) << "one name a setting";
        EXPECT_TRUE(keys.insert(s.key).second) << "one setting a key";
        EXPECT_LT(s.lo, s.hi);
        EXPECT_GE(s.fallback, s.lo);
        EXPECT_LE(s.fallback, s.hi);
        EXPECT_TRUE(s.control && s.handler) << "a player reaches it, and something applies it";
        // A default has to pass through loading unchanged, or a fresh store would yield another
        // value than the table states. The lookup below must return a pointer into the table being
        // walked, not to a copy, for the addresses to match.
        EXPECT_EQ(sanitizedValue(s, s.fallback, false), s.fallback);
        EXPECT_TRUE(!s.load || s.field) << "what the record loads it can show";
        EXPECT_EQ(findStoredSetting(s.name), &s);
    }
    EXPECT_EQ(findStoredSetting("Nothing"), nullptr);
}

// Finite values outside the range mostly go to the nearer end, GameSpeed 9 to 1.5, while NaN and
// infinity take the default. Zero depends on the setting: GameSpeed keeps it although -2 is raised
// to 0.05, Sensitivity and PhysicsQuality take their defaults, and AutoFirePeriod goes up to 0.1.
// Sensitivity also takes its default for -3, yet a small positive 0.05 is raised to 0.1.
TEST(StoredSettingsTable, LoadingHoldsValuesToTheRangeAndTakesTheDefaultForNonValues) {
    struct Case {
        const char* setting;
        float stored, loaded;
    } cases[] = {
        {"GameSpeed", -2, 0.05f},  {"GameSpeed", 0, 0},           {"GameSpeed", 9, 1.5f},
        {"GameSpeed", NAN, 0.3f},  {"GameSpeed", INFINITY, 0.3f}, {"Sensitivity", 0, 1},
        {"Sensitivity", -3, 1},    {"Sensitivity", 0.05f, 0.1f},  {"PhysicsQuality", 0, 0.8f},
        {"FieldOfView", 200, 110}, {"MusicVolume", -0.5f, 0},     {"DebrisDetail", 4.7f, 4},
        {"DebrisDetail", -8, -1},  {"DebrisLimit", 20000, 10000}, {"AutoFirePeriod", 0, 0.1f},
        {"AutoFirePeriod", 60, 5}, {"FieldOfView", 75, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.stored));
        const StoredSetting* s = findStoredSetting(c.setting);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(sanitizedValue(*s, c.stored, false), c.loaded);
    }
}

TEST(StoredSettingsTable, AStoredPeriodIsShownAndHandledAsARate) {
    const StoredSetting* period = findStoredSetting("AutoFirePeriod");
    ASSERT_TRUE(period);
    // The shown rate is one over the stored period, 1 / 5 = 0.2, and the same step leads back. A
    // reciprocal swaps the ends of the range, so periods from 0.1 to 5 give a control from 1 / 5 =
    // 0.2 to 1 / 0.1 = 10.
    EXPECT_FLOAT_EQ(controlValue(*period, 5), 0.2f);
    EXPECT_FLOAT_EQ(storeValueOf(*period, 0.2f), 5);
    EXPECT_FLOAT_EQ(controlMin(*period), 0.2f);
    EXPECT_FLOAT_EQ(controlMax(*period), 10);
    const StoredSetting* fov = findStoredSetting("FieldOfView");
    ASSERT_TRUE(fov);
    EXPECT_FLOAT_EQ(controlValue(*fov, 80), 80);
    EXPECT_FLOAT_EQ(controlMin(*fov), 30);
}

} // namespace
} // namespace destruct::test
