// The weapon menu through its real widgets: opening and closing, packs, arming, the marker, stats rows.
#include "weapons/weapons_fixture.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace destruct::test {
namespace {

// Every test starts with menu(), which builds the player rig, launcher, canvas and weapon menu and
// runs one frame. The Weaponer is then driven by pressing widgets or by calling its methods, and
// the outcome is read from widgets, from the launcher in SLite::SL and from the scene clock.
// Widgets are looked up by path on each call, so the helpers work only once menu() has built the
// canvas.
class WeaponMenuTest : public WeaponsTest {
  protected:
    // Paths start below the canvas. A missing widget throws with its path, so callers can use the
    // result unchecked. Hidden widgets must be found too, since tests ask closed panels for
    // activeSelf().
    Entity* at(const std::string& path) {
        Entity* e = scene().findByPath("Canvas/" + path);
        if (!e) throw std::runtime_error("no widget " + path);
        return e;
    }
    void press(const std::string& path) { at(path)->get<Selectable>()->press(); }
    Entity* gunButton(int pack, int gun) {
        return at("WeaponMenu/Packs/Pack" + std::to_string(pack) + "/Gun" + std::to_string(gun));
    }
    // Returns the text as displayed, so tests compare the formatting too, such as "2.6". Rows
    // count from 0, and the row must exist because find() is not checked here.
    std::string row(int pack, int gun, int r) {
        return gunButton(pack, gun)->find("Stats/Row" + std::to_string(r) + "/Value")->get<Text>()->text;
    }
    // Canvas coordinates let the marker be compared with buttons that sit under other parents.
    Vec2 centre(Entity* e) { return e->get<RectTransform>()->canvasRect().center(); }
    Entity* marker() { return at("WeaponMenu/Marker"); }
};

TEST_F(WeaponMenuTest, StartArmsTheHeavyRocketAndOpeningFreezesTimeUntilPlayRestoresIt) {
    Weaponer& w = menu();
    SLite& sl = *SLite::SL;
    EXPECT_EQ(sl.launchPrefab.name, "rockets/heavy_rocket");
    EXPECT_EQ(sl.useType, SLite::kLaunch);
    EXPECT_FALSE(at("WeaponBar/Place")->activeSelf());
    EXPECT_FALSE(at("WeaponMenu")->activeSelf());

    // A speed other than 1 tells a restored speed from a plain reset.
    ss().SetSpeed(0.6f);
    press("WeaponBar/Weapons");
    EXPECT_TRUE(w.inuse);
    EXPECT_EQ(clock().timeScale, 0);
    EXPECT_FALSE(at("WeaponBar")->activeSelf());
    EXPECT_TRUE(at("WeaponMenu")->activeSelf());
    frames(1);

    // A gun index counts within the pack on show, so the tab has to be pressed before the gun.
    press("WeaponMenu/Tabs/Pack3");
    press("WeaponMenu/Packs/Pack3/Gun0");
    press("WeaponMenu/Play");
    EXPECT_FALSE(w.inuse);
    // Speed 0.6 gives a time scale of 0.6 * 0.6 = 0.36.
    EXPECT_NEAR(clock().timeScale, 0.36f, 1e-5f) << "the remembered speed comes back";
    EXPECT_TRUE(at("WeaponBar")->activeSelf());
    EXPECT_TRUE(at("WeaponBar/Place")->activeSelf()) << "a placed charge brings the place button";
    EXPECT_EQ(sl.launchPrefab.name, "weapons/sticky_charge");
    EXPECT_EQ(sl.useType, SLite::kPlace);
    // The weapon index and usepack name the armed gun together: gun 0 of pack 3.
    EXPECT_EQ(sl.weapon, 0);
    EXPECT_EQ(w.usepack, 3);
}

TEST_F(WeaponMenuTest, TheMarkerSitsOnTheArmedButtonHidesOnTheCustomPackAndComesBackInPlace) {
    Weaponer& w = menu();
    w.Changer();
    frames(1);
    EXPECT_TRUE(marker()->activeSelf()) << "the first opening marks the armed weapon";
    // Gun 2 of pack 0 is the heavy rocket armed at the start. Both points get z = 0 so one
    // distance covers both axes.
    EXPECT_NEAR(distance(Vec3{centre(marker()).x, centre(marker()).y, 0},
                         Vec3{centre(gunButton(0, 2)).x, centre(gunButton(0, 2)).y, 0}),
                0, 1e-3f);

    // No frame runs before the marker is read again: arming has to move it at once.
    w.SetWeapon(0);
    Vec2 placed = centre(marker());
    EXPECT_NEAR(placed.x, centre(gunButton(0, 0)).x, 1e-3f);
    EXPECT_NEAR(placed.y, centre(gunButton(0, 0)).y, 1e-3f);
    EXPECT_EQ(SLite::SL->launchPrefab.name, "rockets/small_rocket");

    // SetPack() changes only the pack on show. Pack 0 stays armed, which is why the marker returns
    // when that pack is shown again.
    w.SetPack(1);
    EXPECT_FALSE(marker()->activeSelf()) << "another pack's panel: the armed weapon is not there";
    EXPECT_FALSE(at("WeaponMenu/Packs/Pack0")->activeSelf());
    w.SetPack(Weaponer::kCustomPack);
    EXPECT_FALSE(marker()->activeSelf());
    EXPECT_TRUE(at("WeaponMenu/Packs/Pack5")->activeSelf());
    w.SetPack(0);
    EXPECT_TRUE(marker()->activeSelf());
    EXPECT_EQ(centre(marker()), placed);
}

TEST_F(WeaponMenuTest, OnlyTheFirstOpeningRefreshesThePanel) {
    Weaponer& w = menu();
    w.Changer();
    EXPECT_FALSE(w.refreshed) << "the refresh waits for the end of the frame";
    frames(1);
    EXPECT_TRUE(w.refreshed);
    EXPECT_EQ(row(0, 1, 0), "10");

    // A planted text reveals a second refresh, which would write "10" over it.
    gunButton(0, 1)->find("Stats/Row0/Value")->get<Text>()->text = "stale";
    // Closing the menu first makes the next Changer() a second opening.
    w.GoPlay();
    w.Changer();
    frames(1);
    EXPECT_EQ(row(0, 1, 0), "stale");
}

TEST_F(WeaponMenuTest, StatsRowsShowChargeValuesBallSpeedAndSizeAndLeaveHazardsAsMade) {
    Weaponer& w = menu();
    // The rows are read right after SetPack(), with the menu unopened and no frame in between.
    w.SetPack(0);
    EXPECT_EQ(row(0, 2, 0), "20");
    EXPECT_EQ(row(0, 2, 1), "2.6");
    EXPECT_EQ(row(0, 2, 2), "0.8");

    w.SetPack(2);
    EXPECT_EQ(row(2, 0, 0), "20");
    EXPECT_EQ(row(2, 0, 1), "0.5");
    EXPECT_FALSE(gunButton(2, 0)->find("Stats/Row2/Value")->activeSelf()) << "a ball has no third value";
    EXPECT_EQ(row(2, 2, 1), "1.6");

    w.SetPack(4);
    EXPECT_EQ(row(4, 1, 0), "100") << "the tornado's designer values";
    EXPECT_EQ(row(4, 1, 1), "8");
}

TEST_F(WeaponMenuTest, ABadWeaponIndexIsRefusedAndLeavesTheLauncherArmed) {
    Weaponer& w = menu();
    // Showing pack 1 while pack 0 is armed makes a wrongly accepted weapon visible: usepack would
    // become 1.
    w.SetPack(1);
    w.SetWeapon(7);
    w.SetPack(42);
    EXPECT_EQ(w.cpack, 1);
    EXPECT_EQ(w.usepack, 0);
    EXPECT_EQ(SLite::SL->launchPrefab.name, "rockets/heavy_rocket");
}

TEST_F(WeaponMenuTest, EveryCardShowsItsProjectilesPictureBesideTheStats) {
    Weaponer& w = menu();
    for (size_t p = 0; p < w.packs.size(); ++p)
        for (size_t g = 0; g < w.packs[p].guns.size(); ++g) {
            Entity* card = gunButton(int(p), int(g));
            Entity* picture = card->find("Picture");
            ASSERT_NE(picture, nullptr) << w.packs[p].guns[g].name;
            // Keeps what follows the last slash: "rockets/heavy_rocket" expects
            // "icons/weapons/heavy_rocket". With no slash, rfind() gives npos, adding 1 wraps to 0
            // and the whole name is kept.
            std::string expected = "icons/weapons/" + w.packs[p].guns[g].wepPrefab.name.substr(
                                                          w.packs[p].guns[g].wepPrefab.name.rfind('/') + 1);
            EXPECT_EQ(picture->get<Image>()->sprite, expected);
            Rect pic = picture->get<RectTransform>()->canvasRect();
            Rect stats = card->find("Stats")->get<RectTransform>()->canvasRect();
            // The picture must start where the stats end, with half a unit of tolerance: if the
            // stats end at 100, a left edge of 99.5 still passes.
            EXPECT_GE(pic.min.x, stats.max().x - 0.5f) << w.packs[p].guns[g].name;
            EXPECT_TRUE(card->get<RectTransform>()->canvasRect().contains(pic.center()));
        }
}

TEST_F(WeaponMenuTest, TheShippedCatalogueIsSoundAndABrokenOneNamesFileAndField) {
    Weaponer& w = menu();
    EXPECT_EQ(w.checkCatalogue("weapons/catalogue.json"), std::vector<std::string>{});
    ASSERT_EQ(w.packs.size(), 6u);

    // A library of its own: left in the shipped one, the broken catalogue would fail every later content
    // check in the same process.
    TemplateLibrary own;
    // Loading reports no error although the references are broken; finding those is left to
    // checkCatalogue().
    ASSERT_EQ(own.loadText("test/bad_catalogue",
                           R"({"components": [{"type": "Weaponer", "customBul": "no/such",
      "customBulFire": "rockets/rocket", "explosVisPresets": ["effects/explosion_fire"],
      "packs": [{"packName": "A", "guns": [{"name": "x", "wepPrefab": "rockets/rocket", "useType": 7},
                                           {"name": "y", "wepPrefab": "gone", "useType": 0}]}]}]})",
                           "bad.json"),
              std::vector<std::string>{});
    // The check runs on the component inside the template, without spawning it.
    auto* bad = own.find("test/bad_catalogue")->root().get<Weaponer>();
    auto problems = bad->checkCatalogue("bad.json");
    // The order matters, as entries are compared by index. The catalogue has one pack instead of
    // 6, and one explosVisPresets entry instead of 2; explosVisPresets2 is left out altogether and
    // is reported the same way.
    const char* expected[] = {"bad.json: packs: needs 6 packs",
                              "bad.json: packs[0].guns[0].useType: 7",
                              "bad.json: packs[0].guns[1].wepPrefab: no template \"gone\"",
                              "bad.json: customBul: no template \"no/such\"",
                              "bad.json: explosVisPresets: needs 2",
                              "bad.json: explosVisPresets2: needs 2"};
    // Stops the test on a different count, so the loop cannot index past the expected list.
    ASSERT_EQ(problems.size(), std::size(expected));
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(problems[i].rfind(expected[i], 0), 0u) << problems[i];
}

} // namespace
} // namespace destruct::test
