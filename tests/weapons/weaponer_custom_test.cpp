// The custom-charge panel through its widgets: typed values, refusals, equipping, the tick, the suggestions.
#include "weapons/weapons_fixture.h"

#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"

namespace destruct::test {
namespace {

// Drives the panel for self-made charges by typing into its fields, pressing Equip and flipping
// its switch, then reads the outcome in four places: preferences, widgets, charge templates and
// the launcher. Typing acts at once on preferences and suggestions, while templates and launcher
// change on Equip. The tests lean on that gap, and on a refused value leaving the earlier one in
// force.
class CustomChargeTest : public WeaponsTest {
  protected:
    // Opens the menu, lets one frame run so that its delayed first refresh happens, then switches
    // to the custom panel.
    Weaponer& open() {
        Weaponer& w = menu();
        w.Changer();
        frames(1);
        w.SetPack(Weaponer::kCustomPack);
        return w;
    }
    InputField& field(const char* name) {
        return *scene().findByPath(std::string("Canvas/WeaponMenu/Packs/Pack5/") + name)->get<InputField>();
    }
    void press(Weaponer&, const char* name) {
        scene().findByPath(std::string("Canvas/WeaponMenu/Packs/Pack5/") + name)->get<Selectable>()->press();
    }
    std::string suggestion(int i) { return Weaponer::W->suggestStatsT.at(size_t(i))->text; }
    bool tick() { return Weaponer::W->customCheckmark->activeSelf(); }
    // This is the template itself, not a spawned copy, so it shows what later spawns will start
    // with.
    Charge& templateCharge(const char* name) { return *shipped(name).root().get<Charge>(); }
};

TEST_F(CustomChargeTest, StartShowsTheStoredValuesAndTheirSuggestion) {
    // Stored before open(), because the panel fills its fields from the preferences as it starts.
    PrefStore::current().setFloat(prefkey::kCusDuration, 0.25f);
    Weaponer& w = open();
    EXPECT_EQ(field("Power").text(), "100");
    EXPECT_EQ(field("Radius").text(), "1.5");
    EXPECT_EQ(field("Duration").text(), "0.25");
    EXPECT_FALSE(w.shootTgl->isOn()) << "placed unless \"Firing\" is stored";
    // The stored duration already enters the suggestion: 7 x 1.5^2 / 0.25 = 63.
    EXPECT_EQ(suggestion(0), "63");
}

TEST_F(CustomChargeTest, TypedValuesAreStoredOrRefusedWithThePreviousValueShownAgain) {
    open();
    struct Case {
        const char* field;
        const char* typed;
        const char* key;
        float stored;      ///< 0: refused, nothing stored
        const char* shown; ///< the field's text afterwards
    };
    // Text that does not parse reads as 0, so boom and 0 are refused alike. Power may be negative,
    // radius may not. A refused field is written afresh from the number in force, which is why 2,5
    // comes back as 2.5.
    const Case cases[] = {
        {"Radius", "2,5", prefkey::kCusRadius, 2.5f, "2,5"},
        {"Power", "boom", prefkey::kCusPower, 0, "100"},
        {"Power", "0", prefkey::kCusPower, 0, "100"},
        {"Radius", "-1", prefkey::kCusRadius, 0, "2.5"},
        {"Duration", "0", prefkey::kCusDuration, 0, "0.2"},
        {"Power", " -40 ", prefkey::kCusPower, -40, " -40 "},
    };
    // In order: each refusal shows the value the case before left in place.
    for (const Case& c : cases) {
        // -999 stands for a missing key, so a value that was not stored before and still is not
        // compares equal.
        float old = PrefStore::current().getFloat(c.key, -999);
        ASSERT_TRUE(field(c.field).typeText(c.typed)) << c.typed;
        EXPECT_EQ(field(c.field).text(), c.shown) << c.typed;
        float now = PrefStore::current().getFloat(c.key, -999);
        if (c.stored != 0)
            EXPECT_FLOAT_EQ(now, c.stored) << c.typed;
        else
            EXPECT_EQ(now, old) << c.typed << " stores nothing";
    }
    EXPECT_EQ(Weaponer::W->customstats[0], -40);
    EXPECT_EQ(Weaponer::W->customstats[1], 2.5f);
}

TEST_F(CustomChargeTest, SuggestionsFollowThePowerOrTheRadiusAndDuration) {
    Weaponer& w = open();
    EXPECT_EQ(suggestion(0), "78.75") << "7 x 1.5^2 / 0.2";
    field("Power").typeText("100");
    EXPECT_EQ(suggestion(1), "2.2") << "sqrt(100 / 20) = 2.236";
    EXPECT_EQ(suggestion(2), "0.3") << "sqrt(sqrt(100 x 2.236) / 150) = 0.3157";
    // 145.8 / 20 = 7.29, whose root is 2.7; a float result a hair below that must not cut the text
    // to 2.6.
    field("Power").typeText("145.8");
    EXPECT_EQ(suggestion(1), "2.7");

    field("Power").typeText("-40");
    EXPECT_EQ(suggestion(0), "-7.5") << "the pulling formulas: -R / D";
    EXPECT_EQ(suggestion(1), "14.1") << "sqrt(-5 x -40)";
    EXPECT_EQ(suggestion(2), "126.4") << "40 / sqrt(1.5 / 15)";
    // Recalculates from the suggested power instead of the typed one: -5 x -7.5 = 37.5, whose root
    // 6.12 is shown as 6.1.
    w.SuggestRecalc(false);
    EXPECT_EQ(suggestion(1), "6.1") << "from -7.5: sqrt(37.5)";
}

TEST_F(CustomChargeTest, EquippingWritesTheTemplateAndArmsTheLauncherWithTheChosenFireMode) {
    Weaponer& w = open();
    field("Power").typeText("-40");
    field("Radius").typeText("3");
    field("Duration").typeText("0.5");
    press(w, "Equip");
    Charge& placed = templateCharge("weapons/custom_charge");
    EXPECT_EQ(placed.force, -40);
    EXPECT_EQ(placed.radius, 3);
    EXPECT_EQ(placed.duration, 0.5f);
    EXPECT_FLOAT_EQ(placed.peakTime, 0.4f);
    ASSERT_EQ(placed.Explosion.size(), 2u);
    EXPECT_EQ(placed.Explosion[0], w.explosVisPresets[0]) << "a pulling charge gets element 0";
    EXPECT_EQ(placed.Explosion[1], w.explosVisPresets2[0]);
    EXPECT_EQ(w.explVisual, 0);
    EXPECT_EQ(SLite::SL->launchPrefab.name, "weapons/custom_charge");
    EXPECT_EQ(SLite::SL->useType, SLite::kPlace);
    EXPECT_TRUE(tick());

    Entity* spawned = spawn("weapons/custom_charge", {0, 40, 0});
    EXPECT_EQ(spawned->get<Charge>()->force, -40) << "later spawns inherit the values";

    // The switch picks both template and use type on Equip: on gives the rocket and kLaunch, off
    // the placed charge and kPlace. The positive force moves the effect to element 1.
    field("Power").typeText("50");
    w.shootTgl->setIsOn(true);
    press(w, "Equip");
    EXPECT_EQ(templateCharge("rockets/custom_rocket").force, 50);
    EXPECT_EQ(templateCharge("rockets/custom_rocket").Explosion[0], w.explosVisPresets[1]);
    EXPECT_EQ(SLite::SL->launchPrefab.name, "rockets/custom_rocket");
    EXPECT_EQ(SLite::SL->useType, SLite::kLaunch);
}

TEST_F(CustomChargeTest, TheSwitchHidesTheTickAndLeadsThePlaceButtonButNotTheLauncher) {
    Weaponer& w = open();
    press(w, "Equip");
    ASSERT_TRUE(tick());
    EXPECT_EQ(SLite::SL->useType, SLite::kPlace);

    // Flipping the switch stores the choice and hides the tick, since panel and launcher no longer
    // agree; the launcher keeps what Equip last gave it.
    w.shootTgl->setIsOn(true);
    EXPECT_FALSE(tick());
    EXPECT_TRUE(PrefStore::current().has(prefkey::kFiring));
    EXPECT_EQ(SLite::SL->launchPrefab.name, "weapons/custom_charge");
    EXPECT_EQ(SLite::SL->useType, SLite::kPlace);
    w.GoPlay();
    EXPECT_FALSE(w.placeUI->activeSelf()) << "the switch says launched";
    EXPECT_EQ(SLite::SL->useType, SLite::kPlace) << "until equip is pressed again";

    w.Changer();
    w.shootTgl->setIsOn(false);
    EXPECT_FALSE(PrefStore::current().has(prefkey::kFiring));
    press(w, "Equip");
    field("Radius").typeText("4");
    EXPECT_FALSE(tick()) << "any custom value change hides it too";
}

TEST_F(CustomChargeTest, TheEffectIndexCyclesBothWaysAndIsStored) {
    // Two effects exist and the index starts at 0, so the steps run 0 to 1, 1 to 0 and 0 to 1, and
    // the last result is the one found in the preferences.
    Weaponer& w = open();
    w.ExplosionVisual(false);
    EXPECT_EQ(w.explVisual, 1) << "below 0 wraps to the last";
    w.ExplosionVisual(true);
    EXPECT_EQ(w.explVisual, 0) << "past the last wraps to 0";
    w.ExplosionVisual(true);
    EXPECT_EQ(PrefStore::current().getInt(prefkey::kExplosionVisual, -1), 1);
}

} // namespace
} // namespace destruct::test
