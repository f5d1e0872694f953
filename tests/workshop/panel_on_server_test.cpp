// The editor's workshop panel and the account form in the assembled game scene, against the real server
// on loopback: what the panel sends is what the server keeps.
#include "workshop/game_server_fixture.h"

#include "builder/match_rate.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "ui/widget_builder.h"

namespace destruct::test {
namespace {

std::string repeated(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

class PanelOnServer : public GameWithServer {
  protected:
    void pressIn(const Ref<Entity>& dialog, const char* name) {
        ASSERT_TRUE(dialog);
        Entity* e = ui::findNamed(dialog.get(), name);
        ASSERT_TRUE(e && e->get<Button>()) << name;
        e->get<Button>()->press();
    }
    std::string text(const Ref<Text>& t) const { return t ? t->text : "<none>"; }
    /// Lets the panel's opening run: it stores the local slot (the save shows for a second of real time),
    /// then asks for the shown slot and builds what comes back (eight records a frame).
    void untilSlotShown() {
        simulateReal(1.1);
        settle();
        frames(20);
    }
    /// The rating field of the account's slot 0 as the server answers it.
    std::string serverRating(const std::string& nick) {
        const std::string r = ask(nick, {{"Asker", "getusersmap"}, {"Slot", "0"}});
        const size_t a = r.find('%'), b = r.find('%', a + 1);
        return r.substr(b + 1, r.find('%', b + 1) - b - 1);
    }
};

TEST_F(PanelOnServer, ReplacingARatedMapAfterTheWarningStartsItsRatingAfresh) {
    const int owner = server.account("Owner", kPass);
    server.account("VoterA", kPass);
    server.account("VoterB", kPass);
    publish("Owner", blocks(60, 500) + "%0/98");
    for (const char* voter : {"VoterA", "VoterB"})
        EXPECT_EQ(
            ask(voter, {{"Asker", "ratemap"}, {"Slot", "1"}, {"Map", std::to_string(owner) + "/0/Owner"}}),
            "Sent%Vote counted");
    ASSERT_EQ(serverRating("Owner"), "2");

    store->setString(prefkey::kZBAgreement, "");
    enterBuildMode();
    store->setString("Map0", blocks(60) + "%0/98");
    b().startRoutine(b().Load(0, true));
    finishLoading();
    // A manual login opens the panel: the local map is stored and the server copy is built.
    logInThroughForm("Owner", kPass);
    untilSlotShown();
    ASSERT_EQ(text(b().ratingT), "2");
    b().WantUploadWorkshop();
    ASSERT_TRUE(b().matchRateWorning->activeInHierarchy()) << "a different map over a rated one asks first";

    pressIn(b().matchRateWorning, "Yes");
    settle();
    EXPECT_EQ(statusText(), "Done");
    EXPECT_EQ(serverRating("Owner"), "0") << "\"lose its rating?\": the replaced map's votes are gone";
}

TEST_F(PanelOnServer, AcceptingTheAgreementFirstStoresTheUnsavedEdits) {
    server.account("Keeper", kPass);
    enterBuildMode();
    logInThroughForm("Keeper", kPass);
    ASSERT_TRUE(b().workshopAgreement->activeInHierarchy()) << "the first opening asks for the agreement";
    placeAt(0, 0);
    placeAt(2, 0);
    ASSERT_EQ(count("wall"), 2);

    pressIn(b().workshopAgreement, "Yes");
    untilSlotShown();
    EXPECT_EQ(workshopmatch::recordCount(store->getString("Map0")), 2)
        << "the two blocks placed since the last save are kept in the slot";
    EXPECT_TRUE(b().previewCamera->activeSelf());
    EXPECT_EQ(count("wall"), 0) << "the editor shows the server copy, an empty slot";
}

TEST_F(PanelOnServer, ATwoLetterNicknameTheFilterPassesCanUseThePanel) {
    server.account("Al", kPass);
    publish("Al", blocks(60) + "%0/98");
    store->setString(prefkey::kZBAgreement, "");
    enterBuildMode();
    EXPECT_EQ(client().StringFilter("Al", false), "Valid");
    logInThroughForm("Al", kPass);
    EXPECT_TRUE(client().isLoggedIn());
    untilSlotShown();
    EXPECT_EQ(text(b().serverPartsT), "60") << "the panel loaded the account's slot";
    EXPECT_EQ(count("wall"), 60);
}

TEST_F(PanelOnServer, TheFormAndTheServerCountANicknameInTheSameUnit) {
    frames(1);
    struct Case {
        std::string nick;
        std::string refusal; ///< the account line's message; "" : the account is made
    } cases[] = {
        {repeated("\xD0\x96", 64), ""}, // 64 Cyrillic letters: 64 units, 128 bytes
        // 33 letters outside the Basic Multilingual Plane fit the form's 64 characters but are 66 units.
        {repeated("\xF0\x9D\x90\x80", 33), "Nick can have at most 64 symbols"},
    };
    DatabaseManager& dm = client();
    for (const Case& c : cases) {
        dm.nickT->setText(c.nick);
        ASSERT_EQ(dm.nickT->text(), c.nick) << "the form takes the whole name";
        dm.passT->setText(kPass);
        dm.passT2->setText(kPass);
        dm.longnick = true; // past the once-only warning about long names
        dm.Registrating(true);
        settle();
        settle(); // the login that follows a registration
        if (c.refusal.empty()) {
            EXPECT_GT(dm.userID, 0) << "registered and logged in";
            EXPECT_EQ(store->getString(prefkey::kLogin), c.nick);
        } else {
            EXPECT_EQ(dm.UserMssg->text, c.refusal);
            EXPECT_EQ(
                server
                    .post("userstart.php",
                          {{"Login", c.nick}, {"Password", kPass}, {"Registrate", "false"}, {"Device", "x"}})
                    .body,
                "NoUser")
                << "nothing was registered";
        }
    }
}

} // namespace
} // namespace destruct::test
