// The workshop client's screens in the assembled game scene against the real server on loopback: the
// rating bar over the right maps, messages that go when their request is abandoned, and every message
// in every language.
#include "workshop/game_server_fixture.h"

#include "maps/mapper.h"
#include "platform/scene/entity.h"
#include "platform/store/credential_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "support/test_paths.h"
#include "ui/language_manager.h"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace destruct::test {
namespace {

using ClientInGame = GameWithServer;

bool shows(const Ref<Entity>& e) {
    return e && e->activeInHierarchy();
}

TEST_F(ClientInGame, PlayingAMapWhileARequestRunsTakesItsProcessingNoticeAway) {
    server.account("Keeper", kPass);
    frames(40);
    DatabaseManager& dm = client();
    Text& account = *dm.UserMssg;

    dm.GetRandomMap(1);
    ASSERT_EQ(statusText(), "Processing...");
    Mapper::M->MapViewer();
    Mapper::M->Play(); // stops the client's routines: the request and the status line's pending hide
    simulateReal(2);
    EXPECT_FALSE(statusShown()) << "still showing \"" << statusText() << "\"";

    dm.nickT->setText("Keeper");
    dm.passT->setText(kPass);
    dm.Logining(true);
    ASSERT_EQ(account.text, "Processing...");
    Mapper::M->MapViewer();
    Mapper::M->Play();
    frames(2);
    EXPECT_FALSE(account.entity().activeInHierarchy() && account.text == "Processing...");
    EXPECT_FALSE(shows(dm.blockScreen));
    dm.Logining(true); // and the next request runs as ever
    settle();
    EXPECT_GT(dm.userID, 0);
}

class RatingBarInGame : public GameWithServer {
  protected:
    RatingBarInGame() : GameWithServer(true) {}
};

TEST_F(RatingBarInGame, TheAutomaticLoginShowsNoRatingBarOverACatalogueMap) {
    server.account("Keeper", kPass);
    store->setString(prefkey::kLogin, "Keeper");
    CredentialStore::current().save(prefkey::kPass, kPass);
    frames(40);
    simulateReal(2.1);
    settle();
    DatabaseManager& dm = client();
    ASSERT_GT(dm.userID, 0) << "logged in by itself";
    EXPECT_FALSE(shows(dm.ratingPanel)) << "a catalogue map has no rating to show or vote on";

    dm.GetRandomMap(1);
    settle();
    EXPECT_TRUE(shows(dm.ratingPanel)) << "a community map has";
    EXPECT_TRUE(shows(dm.ratings[1]->transform().parent())) << "and its vote buttons";
}

/// The shipped translation of `english` into language `index`.
std::string shipped(const std::string& english, int index) {
    static const char* const codes[] = {"en", "ru", "de", "fr", "es", "pt", "ja", "zh"};
    std::ifstream in(sourcePath("/assets/lang/") + codes[index] + ".json");
    return nlohmann::json::parse(in).value(english, "<no row>");
}

class MessagesInGame : public GameWithServer {
  protected:
    /// Runs frames until `line` no longer reads "Processing..." in `lang`, then two more for the language
    /// manager to put its translation over the new message.
    void untilAnswered(const std::function<std::string()>& line, int lang) {
        EXPECT_TRUE(runUntil([&] {
            const std::string now = line();
            return now != "Processing..." && now != shipped("Processing...", lang);
        })) << lang;
        frames(2);
    }
};

TEST_F(MessagesInGame, NetworkAndServerErrorsSpeakEveryLanguage) {
    frames(40);
    DatabaseManager& dm = client();
    const std::string base = dm.host;
    for (int lang = 1; lang < 8; ++lang) {
        LanguageManager::LM->ChangeLanguage(lang);
        dm.host = "https://127.0.0.1:1"; // nothing listens there
        dm.nickT->setText("Nobody");
        dm.passT->setText(kPass);
        dm.Logining(true);
        untilAnswered([&] { return dm.UserMssg->text; }, lang);
        EXPECT_EQ(dm.UserMssg->text, shipped("Network ERROR", lang)) << lang;
        dm.host = base + "/nowhere"; // the server answers 404 there
        dm.GetRandomMap(1);
        untilAnswered([&] { return statusText(); }, lang);
        EXPECT_EQ(statusText(), shipped("Server ERROR:", lang) + "HTTP 404") << lang;
    }
}

} // namespace
} // namespace destruct::test
