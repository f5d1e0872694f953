// The names that live outside the code: preference keys in players' stores, component types, fields and
// tags in the shipped templates, and the workshop's request kinds, fields and replies. Many read oddly
// (docs/glossary.md says what each means); renaming one breaks saved settings, templates or the server,
// so each is listed here as stored or sent and checked against what the code and the assets really use.
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field.h"
#include "server/server_fixture.h"
#include "settings/pref_keys.h"
#include "support/test_paths.h"
#include "workshop/database_manager.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace destruct {
namespace {

TEST(StoredNames, PreferenceKeysAreSpelledAsStored) {
    const std::vector<std::pair<const char*, const char*>> keys = {
        {prefkey::kGameSpeed, "GameSpeed"},
        {prefkey::kFDT, "FDT"},
        {prefkey::kType, "type"},
        {prefkey::kDebrisLimit, "debrisLimit"},
        {prefkey::kColDamage, "ColDamage"},
        {prefkey::kNoSmoke, "NoSmoke"},
        {prefkey::kNoLight, "NoLight"},
        {prefkey::kNoVisExpl, "NoVisExpl"},
        {prefkey::kExplosion, "explosion"},
        {prefkey::kNoAddDeb, "NoAddDeb"},
        {prefkey::kNoVelcro, "NoVelcro"},
        {prefkey::kInstantSpeedChange, "InstantSpeedChange"},
        {prefkey::kNoInterpolation, "NoInterpolation"},
        {prefkey::kExplosionPack, "ExplosionPack"},
        {prefkey::kScat, "Scat"},
        {prefkey::kAO, "AO"},
        {prefkey::kNoVignette, "NoVignette"},
        {prefkey::kBlur, "Blur"},
        {prefkey::kHightFPS, "HightFPS"},
        {prefkey::kSens, "sens"},
        {prefkey::kMscV, "MscV"},
        {prefkey::kFXV, "FXV"},
        {prefkey::kFOV, "FOV"},
        {prefkey::kTerrainType, "TerrainType"},
        {prefkey::kHUDgs, "HUDgs"},
        {prefkey::kNoCrosshair, "NoCrosshair"},
        {prefkey::kRestartButton, "RestartButton"},
        {prefkey::kFPShd, "FPShd"},
        {prefkey::kRBhd, "RBhd"},
        {prefkey::kLangNum, "LangNum"},
        {prefkey::kNofixJost, "NofixJost"},
        {prefkey::kButsCtrl, "ButsCtrl"},
        {prefkey::kFixJostPos, "fixJostPos"},
        {prefkey::kButsControl, "ButsControl"},
        {prefkey::kTouchControls, "TouchControls"},
        {prefkey::kJostType, "JostType"},
        {prefkey::kCusPower, "CusPower"},
        {prefkey::kCusRadius, "CusRadius"},
        {prefkey::kCusDuration, "CusDuration"},
        {prefkey::kExplosionVisual, "ExplosionVisual"},
        {prefkey::kFiring, "Firing"},
        {prefkey::kAutoGunTime, "AutoGunTime"},
        {prefkey::kNoSmartBuilder, "NoSmartBuilder"},
        {prefkey::kTut, "Tut"},
        {prefkey::kLogin, "Login"},
        {prefkey::kPass, "Pass"},
        {prefkey::kZBAgreement, "ZB_agreement"},
        {prefkey::kGamePage, "GamePage"},
    };
    for (const auto& [constant, stored] : keys)
        EXPECT_STREQ(constant, stored) << "stored key " << stored;
    // Composed keys: map slots, the play slot, a tutorial's step, an authored translation.
    EXPECT_EQ(prefkey::mapSlot(0), "Map0");
    EXPECT_EQ(prefkey::mapSlot(29), "Map29");
    EXPECT_EQ(prefkey::mapSlot(prefkey::kPlaySlot), "Map-1");
    EXPECT_EQ(prefkey::tutorialStep("Build"), "BuildTut");
    EXPECT_EQ(prefkey::translation("Play", 2), "Play2");
}

// Every field name a component visits (the names templates and the console use).
class FieldNames final : public FieldVisitor {
  public:
    std::set<std::string> names;
    void field(const char* n, bool&) override { names.insert(n); }
    void field(const char* n, int&) override { names.insert(n); }
    void field(const char* n, float&) override { names.insert(n); }
    void field(const char* n, std::string&) override { names.insert(n); }
    void field(const char* n, Vec3&) override { names.insert(n); }
    void field(const char* n, Quat&) override { names.insert(n); }
    void field(const char* n, Color&) override { names.insert(n); }
    void field(const char* n, Ref<Entity>&) override { names.insert(n); }
    void field(const char* n, TemplateRef&) override { names.insert(n); }
    void componentRef(const char* n, ComponentRefAccess&) override { names.insert(n); }
    void list(const char* n, ListAccess&) override { names.insert(n); }
    void record(const char* n, ListAccess&) override { names.insert(n); }
    using FieldVisitor::field;
};

// What the shipped templates name: component types with the fields they set, and entity tags.
struct TemplateNames {
    std::map<std::string, std::set<std::string>> fieldsOf;
    std::set<std::string> tags;
    std::set<std::string> debrieFields; ///< the keys of the records inside Destructer's `debs`

    void walk(const nlohmann::json& e) {
        if (e.contains("tag")) tags.insert(e["tag"].get<std::string>());
        for (const auto& c : e.value("components", nlohmann::json::array())) {
            // A component whose own field is called "type" names its type under "component".
            const std::string type = c.contains("component") ? c["component"] : c["type"];
            auto& fields = fieldsOf[type];
            for (const auto& [key, value] : c.items()) {
                if (key == "component" || (key == "type" && !c.contains("component"))) continue;
                fields.insert(key);
                if (type == "Destructer" && key == "debs")
                    for (const auto& d : value)
                        for (const auto& [k, v] : d.items())
                            debrieFields.insert(k);
            }
        }
        for (const auto& child : e.value("children", nlohmann::json::array()))
            walk(child);
    }
    static const TemplateNames& shipped() {
        static const TemplateNames names = [] {
            TemplateNames t;
            for (const auto& f :
                 std::filesystem::recursive_directory_iterator(sourcePath("/assets/templates")))
                if (f.path().extension() == ".json") t.walk(nlohmann::json::parse(std::ifstream(f.path())));
            return t;
        }();
        return names;
    }
};

TEST(StoredNames, TemplatesNameRegisteredTypesAndTheirFields) {
    struct Stored {
        const char* type;
        std::vector<const char*> fields; ///< the design fields the shipped templates set
    };
    const std::vector<Stored> stored = {
        {"Destructer", {"joinType", "hp", "tensity", "earthed", "debs"}},
        {"DebrieSet", {}},
        {"SLite", {"checkzoom", "mxbmb", "sens", "shotAU", "startzoom"}},
        {"Lrocket", {"type", "speed", "smok", "light"}},
        {"Charge", {"Debr", "ForceExplosion", "overrideForce", "peakTime", "sizer", "exsound"}},
        {"Explosion", {"Hit", "distance", "duration", "maxRadTime"}},
        {"Tornado", {"Power", "moveSpeed"}},
        {"Weaponer", {"customBul", "customBulFire", "explosVisPresets", "explosVisPresets2", "packs"}},
        {"Buildpref", {"isBlock"}},
        {"Infoedit", {"rots"}},
        {"Placable", {}},
        {"Ragdoll", {"stick"}},
        {"Deadrocket", {}},
        {"DesNoFOV", {}},
        {"Offer", {}},
        {"MapInstance", {"terrainID", "username", "gravity"}},
        {"ExplosionVisual", {"lightObj", "smokeObj"}},
    };
    const auto& shipped = TemplateNames::shipped();
    for (const auto& s : stored) {
        SCOPED_TRACE(s.type);
        ASSERT_TRUE(ComponentRegistry::has(s.type)) << "templates name the type " << s.type;
        auto it = shipped.fieldsOf.find(s.type);
        ASSERT_NE(it, shipped.fieldsOf.end()) << "no shipped template carries " << s.type;
        FieldNames visited;
        ComponentRegistry::create(s.type)->visitFields(visited);
        for (const char* f : s.fields) {
            EXPECT_TRUE(it->second.count(f)) << s.type << "." << f << " is set by no template";
            EXPECT_TRUE(visited.names.count(f)) << s.type << "." << f << " is not a field of the type";
        }
    }
    // A block's fragment sets, one record per detail level.
    EXPECT_EQ(shipped.debrieFields, std::set<std::string>{"debries"});
}

TEST(StoredNames, TypesTheConsoleAndScenesNameAreRegistered) {
    // Built by the scene code or reached by `add @N Type` and `get Type.field`; no template carries them.
    for (const char* type :
         {"scenesettings", "Jost", "Debries", "Builder", "Mapper", "PauseMenu", "Pausepress", "HUDController",
          "LanguageManager", "DatabaseManager", "FPSshower", "MusVolume", "Velcro", "LandingMarker",
          "TouchLayout", "JoyController", "MoveJoystick"})
        EXPECT_TRUE(ComponentRegistry::has(type)) << type;
}

TEST(StoredNames, TemplatesCarryTheTagsTheCodeLooksFor) {
    const auto& tags = TemplateNames::shipped().tags;
    for (const char* tag : {"Finish", "wall", "cwall", "Build", "Debries", "Rocket", "Explosion", "Untagged"})
        EXPECT_TRUE(tags.count(tag)) << "no shipped template carries the tag " << tag;
}

// The workshop's scripts, request kinds ("Asker"), form fields and reply words, as the server answers
// them over TLS; the client sends the same names (database_requests.cpp).
TEST(StoredNames, WorkshopRequestKindsAndFieldsAreTheServersOwn) {
    EXPECT_STREQ(DatabaseManager::kUserStart, "/databaser/userstart.php");
    EXPECT_STREQ(DatabaseManager::kUserController, "/databaser/usercontroller.php");

    test::TestServer ws("sqlite");
    ASSERT_TRUE(ws.server()) << ws.error();
    using test::Fields;
    EXPECT_EQ(
        ws.post("userstart.php", {{"Login", "Namer"}, {"Password", "secret1"}, {"Registrate", "true"}}).body,
        "Registred");
    const std::string logged =
        ws.post("userstart.php",
                {{"Login", "Namer"}, {"Password", "secret1"}, {"Registrate", "false"}, {"Device", "Android"}})
            .body;
    ASSERT_EQ(logged.rfind("Logged|", 0), 0u) << logged;
    const std::string id = logged.substr(7);

    struct Request {
        Fields fields;
        std::string replyStart;
    };
    const Fields account = {{"Login", "Namer"}, {"Password", "secret1"}};
    const std::vector<Request> requests = {
        {{{"Asker", "setusersmap"}, {"Map", test::mapText(60, 0)}, {"Slot", "0"}, {"Reset", "0"}}, "Sent"},
        {{{"Asker", "setusersmapavailability"}, {"Availability", "1"}, {"Slot", "0"}}, "Sent"},
        {{{"Asker", "getusersmap"}, {"Slot", "0"}}, "1|0|0|0|0%"},
        {{{"Asker", "getusersamount"}}, "1"},
        // ID -1: asked as nobody, since the draw leaves out the asker's own maps.
        {{{"Asker", "getrandommap3"}, {"ID", "-1"}, {"Slot", "1"}, {"Params", "0/0"}}, id + "/0/Namer|"},
        {{{"Asker", "ratemap"}, {"Slot", "1"}, {"Map", id + "/0/Namer"}}, "OwnMap%"},
        {{{"Asker", "renamed"}}, "UnknownAsker"},
    };
    for (const auto& r : requests) {
        Fields f = account;
        f.insert(f.end(), r.fields.begin(), r.fields.end());
        const std::string body = ws.post("usercontroller.php", f).body;
        EXPECT_EQ(body.rfind(r.replyStart, 0), 0u) << r.fields.front().second << " answered " << body;
    }
    EXPECT_EQ(
        ws.post("userstart.php",
                {{"Login", "Namer"}, {"Password", "wrong11"}, {"Registrate", "false"}, {"Device", "Android"}})
            .body,
        "WrongPass");
}

} // namespace
} // namespace destruct
