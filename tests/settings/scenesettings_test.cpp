// The settings record: constructed fields, loading at activation and the class-wide values.
#include "settings/scenesettings.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/field_value.h"
#include "settings/pref_keys.h"
#include "settings_fixture.h"

namespace destruct::test {
namespace {

using SS = scenesettings;

// Checks where the settings get their values: from construction, from the preference store at
// activation, and from class-wide values that outlast a record. The first test reads a bare
// component's fields; the others use the fixture, which opens a new store and resets the
// class-wide values. They write to prefs() before calling record(), because that call activates
// the record and reads the store. Tests that involve time then run frames and look at the clock.
TEST(SceneSettingsFields, DeclaredInOrderWithTheirConstructedValues) {
    // Made by name outside any scene, so it is never activated and shows constructed values:
    // maxDebris is 10 here, but 200 after activation with an empty store.
    auto c = ComponentRegistry::create("scenesettings");
    ASSERT_NE(c, nullptr);
    nlohmann::json got = nlohmann::json::array();
    for (const FieldValue& f : readFields(*c))
        got.push_back({f.name, toJson(f, [](const Entity*) { return nullptr; })});
    // An array of pairs keeps the declared order, which is part of the check; a JSON object would
    // sort the names.
    nlohmann::json expected = nlohmann::json::parse(R"([
        ["ProDest", true], ["Light", true], ["Smoke", true], ["AlwaysDetonate", false],
        ["AdditionDebs", true], ["velcro", true], ["forceTimeChange", false], ["interpolation", true],
        ["impactSlowMo", true],
        ["maxDebris", 10], ["explosionPack", 0], ["conatctsLimit", 3], ["loadcam", null], ["loadpanel", null],
        ["type", 0], ["rate", 0.3], ["speedChanging", false], ["currentSpeed", null], ["debrisList", []]
    ])");
    // Must stop the test on a mismatch, since the loop indexes both arrays by the size of got.
    ASSERT_EQ(got.size(), expected.size()) << got.dump();
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i][0], expected[i][0]) << "field " << i;
        // The field is a float, and 0.3 as a float widened to double differs slightly from the
        // parsed 0.3, so exact equality would fail.
        if (got[i][1].is_number_float())
            EXPECT_NEAR(got[i][1].get<double>(), expected[i][1].get<double>(), 1e-6);
        else
            EXPECT_EQ(got[i][1], expected[i][1]) << got[i][0];
    }
}

using SceneSettingsLoad = SettingsTest;

TEST_F(SceneSettingsLoad, FirstStartWithAnEmptyStore) {
    SS& s = record();
    EXPECT_EQ(SS::SS.get(), &s);
    EXPECT_EQ(s.type, 0);
    EXPECT_FLOAT_EQ(SS::Scat, 0) << "the initial 10 never survives activation";
    EXPECT_EQ(SS::explosion, 1);
    EXPECT_FLOAT_EQ(SS::sens, 1);
    EXPECT_FLOAT_EQ(SS::MscV, 0.2f);
    EXPECT_FLOAT_EQ(SS::FXV, 0.2f);
    EXPECT_FLOAT_EQ(SS::FOV, 60);
    EXPECT_EQ(s.maxDebris, 200);
    // The rate is the square of the speed setting: 0.3 * 0.3 = 0.09, and a stored 0.5 gives 0.25.
    // getSliderRate gives back the unsquared 0.3.
    EXPECT_NEAR(s.rate, 0.09f, 1e-6);
    EXPECT_NEAR(s.getSliderRate(), 0.3f, 1e-6);
    EXPECT_FALSE(s.ProDest);
    EXPECT_TRUE(s.Smoke);
    EXPECT_TRUE(s.Light);
    // The fallback of -1 would show if nothing had been stored.
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kGameSpeed, -1), 0.3f) << "the setting is written back";
}

TEST_F(SceneSettingsLoad, StoredValuesAreReadBack) {
    // The stored numbers differ from the defaults, so a value that was not read cannot pass by
    // chance.
    prefs().setInt(prefkey::kType, 4);
    prefs().setFloat(prefkey::kScat, 2.5f);
    prefs().setString(prefkey::kNoVisExpl, "");
    prefs().setFloat(prefkey::kSens, 1.7f);
    prefs().setFloat(prefkey::kMscV, 0.5f);
    prefs().setFloat(prefkey::kFXV, 0.6f);
    prefs().setFloat(prefkey::kFOV, 75);
    prefs().setInt(prefkey::kDebrisLimit, 5000);
    prefs().setFloat(prefkey::kGameSpeed, 0.5f);
    prefs().setString(prefkey::kColDamage, "");
    prefs().setString(prefkey::kNoSmoke, "");
    prefs().setString(prefkey::kNoLight, "");
    SS& s = record();
    EXPECT_EQ(s.type, 4);
    EXPECT_FLOAT_EQ(SS::Scat, 2.5f);
    // The key kNoVisExpl switches something off, so storing it turns explosion from 1 to 0;
    // kNoSmoke and kNoLight do the same to Smoke and Light.
    EXPECT_EQ(SS::explosion, 0);
    EXPECT_FLOAT_EQ(SS::sens, 1.7f);
    EXPECT_FLOAT_EQ(SS::MscV, 0.5f);
    EXPECT_FLOAT_EQ(SS::FXV, 0.6f);
    EXPECT_FLOAT_EQ(SS::FOV, 75);
    EXPECT_EQ(s.maxDebris, 5000);
    EXPECT_FLOAT_EQ(s.rate, 0.25f);
    EXPECT_TRUE(s.ProDest);
    EXPECT_FALSE(s.Smoke);
    EXPECT_FALSE(s.Light);
}

TEST_F(SceneSettingsLoad, CollisionDamageNeedsAStoredDetailLevel) {
    prefs().setString(prefkey::kColDamage, "");
    // The previous test stores this key along with others and gets true; alone it is not enough.
    EXPECT_FALSE(record().ProDest);
}

TEST_F(SceneSettingsLoad, LowerCaseSensIsTheOnlySensitivityKey) {
    prefs().setFloat("Sens", 3);
    record();
    EXPECT_FLOAT_EQ(SS::sens, 1) << "\"Sens\" is another key";
}

TEST_F(SceneSettingsLoad, StoredZeroSpeedKeepsTimeStopped) {
    // Zero is a valid stored speed and must not be taken for an absent key, which would give 0.3.
    prefs().setFloat(prefkey::kGameSpeed, 0);
    SS& s = record();
    frames(30);
    EXPECT_FLOAT_EQ(s.rate, 0);
    EXPECT_FLOAT_EQ(clock().timeScale, 0);
    // Exactly 0 after 30 frames: time did not advance even in the first of them.
    EXPECT_EQ(clock().time, 0);
    s.SetSpeed(1);
    frames(1);
    EXPECT_FLOAT_EQ(clock().timeScale, 1) << "a chosen speed starts time again";
    EXPECT_GT(clock().time, 0);
}

TEST_F(SceneSettingsLoad, WrongKindsReadAsTheDefaults) {
    prefs().setString(prefkey::kType, "3");
    // An int where a float is expected is not converted: a speed of 1 would give a rate of 1, not
    // 0.09.
    prefs().setInt(prefkey::kGameSpeed, 1);
    prefs().setFloat(prefkey::kDebrisLimit, 50);
    prefs().setString(prefkey::kFOV, "90");
    SS& s = record();
    EXPECT_EQ(s.type, 0);
    EXPECT_NEAR(s.rate, 0.09f, 1e-6);
    EXPECT_EQ(s.maxDebris, 200);
    EXPECT_FLOAT_EQ(SS::FOV, 60) << "a present key of the wrong kind reads as the kept value";
}

TEST_F(SceneSettingsLoad, ClassValuesOutliveTheRecordUntilTheStoreOverwritesThem) {
    record();
    // Set after activation, so that they are values the store never held and the first record did
    // not load.
    SS::FOV = 90;
    SS::MastV = 0.4f;
    SS::Scat = 7;
    scene().destroy(scene().findByPath("Settings"));
    frames(1);
    EXPECT_EQ(SS::SS.get(), nullptr);
    // Among the values checked below, only sens has a stored key, so the others show what a second
    // activation does with absent keys.
    prefs().setFloat(prefkey::kSens, 2);
    record();
    EXPECT_FLOAT_EQ(SS::FOV, 90) << "absent keys keep the value held before";
    EXPECT_FLOAT_EQ(SS::MastV, 0.4f);
    EXPECT_FLOAT_EQ(SS::Scat, 0) << "Scat is read without a presence test";
    EXPECT_FLOAT_EQ(SS::sens, 2);
}

TEST_F(SceneSettingsLoad, ShowsTheTimeScaleAtActivation) {
    // No frame runs after this, so the display still shows 1 although the rate to reach is 0.09.
    record();
    EXPECT_EQ(shownSpeed(), "1") << "easing from the engine's 1 has not begun at activation";
    EXPECT_TRUE(SS::SS->speedChanging);
}

} // namespace
} // namespace destruct::test
