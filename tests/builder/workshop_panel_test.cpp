// The editor's workshop panel in the assembled game scene: slots, privacy, upload limits, loading a
// server copy into the local slot, the match rate and the preview camera rig.
#include "builder/builder_fixture.h"

#include "platform/scene/entity.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "workshop/database_manager.h"

namespace destruct::test {
namespace {

class WorkshopPanel : public EditorScene {
  protected:
    std::string clientStatus() const {
        DatabaseManager* db = DatabaseManager::instance.get();
        return db && db->UserSenderMssg ? db->UserSenderMssg->text : "";
    }
    std::string text(const Ref<Text>& t) const { return t ? t->text : "<none>"; }
};

// The list holds one entry per slot, split by "|", where 1 means public. With "1|0|1|1|0", slot 2
// reads 0 and turns the private toggle on, and slot 3 reads 1 and turns it off.
TEST_F(WorkshopPanel, SlotSwitcherWrapsAndTheAvailabilityListSetsThePrivacyToggle) {
    enterBuildMode();
    b().SwitchWorkshopMap(false);
    EXPECT_EQ(text(b().curWorkShopSlotT), "5/5");
    b().SwitchWorkshopMap(true);
    EXPECT_EQ(text(b().curWorkShopSlotT), "1/5");
    b().SwitchWorkshopMap(true);
    EXPECT_EQ(text(b().curWorkShopSlotT), "2/5");
    ASSERT_TRUE(b().privateMapTgl);
    // Starts from off, so the toggle can only be on below because the list set it.
    b().privateMapTgl->setIsOnWithoutNotify(false);
    b().SetAvailabiliteis("1|0|1|1|0");
    EXPECT_TRUE(b().privateMapTgl->isOn()) << "slot 2/5 is not public";
    b().SwitchWorkshopMap(true);
    b().SetAvailabiliteis("1|0|1|1|0");
    EXPECT_FALSE(b().privateMapTgl->isOn()) << "slot 3/5 is public";
    b().SetAvailabiliteis("1");
    EXPECT_TRUE(b().privateMapTgl->isOn()) << "a short list leaves the slot private";
}

// The button and the upload have different lower limits: at 50 records the button shows, yet the
// upload still refuses. The note counts towards the upload's limit, so 49 records need 51 - 49 = 2
// more and 2001 are 1 over 2000.
TEST_F(WorkshopPanel, UploadNeedsMoreThanFiftyRecordsAndAtMostTwoThousand) {
    enterBuildMode();
    struct Case {
        int records;
        bool button;
        bool sent;
        const char* message; ///< the client's status line afterwards
        const char* share;   ///< what the panel says before the upload is tried
    } cases[] = {
        {49, false, false, "Can only upload 50+ objects", "2 more blocks to share this map"},
        {50, true, false, "Can only upload 50+ objects", "1 more block to share this map"},
        // Posted: with no server address set here, the request fails at once as a network error.
        {51, true, true, "Network ERROR:no workshop server address is set", ""},
        {2001, false, false, "Cannot upload 2000+ objects", "1 block too many to share this map"},
    };
    for (const Case& c : cases) {
        const std::string slot = blocks(c.records) + "%0/98";
        store->setString("Map0", slot);
        // Emptied for each case, so a refused upload must leave it empty and a sent one must fill
        // it with the slot's text.
        b().lastloadedmap.clear();
        if (DatabaseManager::instance->UserSenderMssg)
            DatabaseManager::instance->UserSenderMssg->text.clear();
        b().CheckWrokshopAvalability();
        EXPECT_EQ(b().workshopButton->activeInHierarchy(), c.button) << c.records;
        b().UpdatePartsWorkshop();
        EXPECT_EQ(text(b().shareNoteT), c.share) << c.records;
        b().UploadMapWorkshop(false);
        EXPECT_EQ(clientStatus(), c.message) << c.records;
        EXPECT_EQ(b().lastloadedmap, c.sent ? slot : "") << c.records << ": an upload keeps what it sent";
    }
}

// The save flag is raised first, then the server's text arrives, and the frames after it let the
// load finish and write the local slot. The rate is therefore checked twice: 20 of 100 records
// before the write, 100% after it.
TEST_F(WorkshopPanel, AServerCopyLoadsIntoTheLocalSlotAndTheRigFitsTheMap) {
    enterBuildMode();
    store->setString("Map0", blocks(20) + "%0/98");
    const std::string server = blocks(100, 0);
    b().LoadMapWorkshop(true);
    EXPECT_TRUE(b().save);
    b().LoadMapWorkshopString(server, "7");
    EXPECT_EQ(text(b().ratingT), "7");
    EXPECT_EQ(text(b().matchRateT), "20.00%") << "the local slot still holds 20 of the 100";
    for (int i = 0; i < 40; ++i)
        frames(1);
    EXPECT_EQ(count("wall"), 100);
    // Only the beginning is compared, as the stored text may go on after the records.
    EXPECT_EQ(store->getString("Map0").substr(0, server.size()), server) << "stored through the save flag";
    EXPECT_EQ(text(b().matchRateT), "100%");
    EXPECT_EQ(text(b().localPartsT), "100");
    EXPECT_EQ(text(b().serverPartsT), "100");
    // The flag is spent by the one load, so it has to be raised again before another server copy
    // is stored.
    EXPECT_FALSE(b().save);
    // The row is 99 m long: the rig is scaled by its square root.
    Entity* rig = b().previewCamera->transform().parent();
    ASSERT_TRUE(rig);
    // The square root of 99 is about 9.95.
    EXPECT_NEAR(rig->transform().localScale().x, std::sqrt(99.0f), 1e-3);

    // The rating and the last loaded map must both survive, which shows the text is turned away
    // before either is changed.
    b().LoadMapWorkshopString("x", "9");
    EXPECT_EQ(text(b().ratingT), "7") << "a one-character text loads nothing and keeps the panel";
    EXPECT_EQ(b().lastloadedmap, server);
}

// The question depends on both the match rate and the rating: the same 0% match asks at a rating
// of 3 and goes straight through at 1. Accepting the agreement stores a preference key, and
// declining removes it and closes the panel.
TEST_F(WorkshopPanel, TheAgreementGuardsThePanelAndAMostlyDifferentUploadAsksFirst) {
    enterBuildMode();
    b().Workshop();
    EXPECT_TRUE(b().workshopPanel->activeInHierarchy());
    EXPECT_TRUE(b().workshopAgreement->activeInHierarchy());
    b().AcceptZBA();
    EXPECT_TRUE(store->has(prefkey::kZBAgreement));
    EXPECT_FALSE(b().workshopAgreement->activeInHierarchy());
    EXPECT_TRUE(b().workshopPanel->transform().child(1)->activeInHierarchy());

    store->setString("Map0", blocks(60) + "%0/98");
    // None of these 60 records matches the local slot's, which gives the 0% rate.
    b().lastloadedmap = blocks(60, 500);
    b().ratingT->text = "3";
    b().WantUploadWorkshop();
    EXPECT_TRUE(b().matchRateWorning->activeInHierarchy()) << "0% over a map rated 3";
    // Hidden by hand, so the second call is judged by whether it shows the question again.
    b().matchRateWorning->setActive(false);
    b().ratingT->text = "1";
    b().WantUploadWorkshop();
    EXPECT_FALSE(b().matchRateWorning->activeInHierarchy()) << "a rating of 1 is not worth asking";
    // The local slot's text has replaced the old server copy, so the upload went ahead without
    // asking.
    EXPECT_EQ(b().lastloadedmap, blocks(60) + "%0/98");

    b().DeclineZBA();
    EXPECT_FALSE(store->has(prefkey::kZBAgreement));
    EXPECT_FALSE(b().workshopPanel->activeInHierarchy());
}

} // namespace
} // namespace destruct::test
