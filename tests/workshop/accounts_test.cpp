// Accounts: the registration form's rules, the automatic login, remembered credentials and where they live.
#include "platform/scene/entity.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "workshop/workshop_fixture.h"

namespace destruct::test {
namespace {

using WorkshopAccounts = WorkshopClientTest;

// Each row fills in the form afresh and submits it, then checks that either a message appears or a
// request reaches the server, as the row's message field says.
TEST_F(WorkshopAccounts, RegistrationFormRules) {
    struct Case {
        std::string nick, pass, again;
        std::string message; // "" : the registration is posted
    };
    // The first row is both short and mismatched, so it fixes the order: matching is checked
    // before length. Five symbols fail and six pass. A leading space counts towards the nickname's
    // two symbols. The forbidden word is found inside "badminton", in capitals, and in "aadmiin",
    // which reads "admin" once repeated letters are collapsed.
    const Case cases[] = {
        {"Builder", "abc", "abd", "Passwords do not match"},
        {"Builder", "longenough", "longenougH", "Passwords do not match"},
        {"Builder", "five5", "five5", "6+ symbols are required"},
        {"Builder", "six666", "six666", ""},
        {"a", "six666", "six666", "2+ symbols are rquired"},
        {" a", "six666", "six666", ""},
        {"pipe|name", "six666", "six666", "Invalid symbol:|"},
        {"see www.me", "six666", "six666", "Invalid link"},
        {"badminton", "six666", "six666", "Invalid word:admin"},
        {"ADMIN", "six666", "six666", "Invalid word:admin"},
        {"aadmiin", "six666", "six666", "Invalid word:admin"},
    };
    DatabaseManager& dm = client();
    for (const auto& c : cases) {
        // The server's list keeps growing across rows, so each row compares with its own starting
        // count.
        const size_t before = server.seen().size();
        // Without clearing, a message left by the previous row could satisfy this one.
        dm.UserMssg->text.clear();
        dm.nickT->setText(c.nick);
        dm.passT->setText(c.pass);
        dm.passT2->setText(c.again);
        server.reply("Exist");
        dm.Registrating(true);
        settle();
        const bool posted = server.seen().size() > before;
        EXPECT_EQ(posted, c.message.empty()) << c.nick;
        if (!c.message.empty()) {
            EXPECT_EQ(dm.UserMssg->text, c.message) << c.nick;
            EXPECT_EQ(dm.UserMssg->color, DatabaseManager::kErrorColor);
            EXPECT_EQ(dm.UserMssg->fontStyle, FontStyle::Normal);
        } else {
            // The nickname is sent as typed, so " a" keeps its space.
            EXPECT_EQ(server.seen().back().field("Login"), c.nick);
        }
    }
    // With true as the second argument an empty string is accepted; with false the two-symbol
    // minimum applies.
    EXPECT_EQ(dm.StringFilter("", true), "Valid");
    EXPECT_EQ(dm.StringFilter("", false), "2+ symbols are rquired");
}

TEST_F(WorkshopAccounts, LongNicknameWarnsOnceThenRegisters) {
    DatabaseManager& dm = client();
    // 21 letters is one over the limit of 20.
    dm.nickT->setText(std::string(21, 'n'));
    dm.passT->setText("secret1");
    dm.passT2->setText("secret1");
    dm.Registrating(true);
    EXPECT_EQ(dm.UserMssg->text, "Nick is too long (20+) and wont be fully displayed");
    EXPECT_TRUE(dm.longnick);
    // Gives a request sent by mistake time to show up before the list is checked.
    frames(5);
    EXPECT_TRUE(server.seen().empty());
    server.reply("Exist");
    // The same call now goes through, because longnick records that the warning was given. The
    // name is sent in full, not cut to 20.
    dm.Registrating(true);
    settle();
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].field("Login"), std::string(21, 'n'));
}

TEST_F(WorkshopAccounts, WithoutRememberedLoginShowsRegistrationAndPostsNothing) {
    DatabaseManager& dm = client();
    EXPECT_TRUE(dm.regObj->activeSelf());
    EXPECT_FALSE(dm.logObj->activeSelf());
    EXPECT_FALSE(dm.blockScreen->activeSelf());
    EXPECT_FALSE(dm.ratingPanel->activeSelf());
    // Three seconds outlast the two-second delay of the automatic login, so an empty list means
    // none was started.
    simulateReal(3);
    EXPECT_TRUE(server.seen().empty());
    // With false, Logining() and Registrating() only switch between the forms; with true they
    // submit.
    dm.Logining(false);
    EXPECT_FALSE(dm.regObj->activeSelf());
    EXPECT_TRUE(dm.logObj->activeSelf());
    dm.Registrating(false);
    EXPECT_TRUE(dm.regObj->activeSelf());
}

TEST_F(WorkshopAccounts, LogsInByItselfTwoSecondsAfterStartAndOpensNothing) {
    // The credentials must be stored before client() starts the client, which fills the form from
    // them.
    PrefStore::current().setString("Login", "Saved");
    CredentialStore::current().save("Pass", "hunter22");
    server.reply("Logged|5");
    DatabaseManager& dm = client();
    EXPECT_TRUE(dm.logObj->activeSelf());
    EXPECT_FALSE(dm.regObj->activeSelf());
    EXPECT_EQ(dm.nickT->text(), "Saved");
    EXPECT_EQ(dm.passT->text(), "hunter22");
    // This already holds before any request is sent, so the server's acceptance is shown by userID
    // below.
    EXPECT_TRUE(dm.isLoggedIn());
    // 1.9 and then 0.2 more seconds bracket the two-second delay: nothing at 1.9, one request by
    // 2.1.
    simulateReal(1.9);
    EXPECT_TRUE(server.seen().empty());
    simulateReal(0.2);
    settle();
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].field("Password"), "hunter22");
    // The number after the bar in "Logged|5" becomes the user id.
    EXPECT_EQ(dm.userID, 5);
    EXPECT_FALSE(dm.starterPanel->activeSelf());
    EXPECT_FALSE(dm.ratingPanel->activeSelf()) << "no community map: no rating bar";
    EXPECT_TRUE(hooks->calls.empty()) << "the automatic login opens no panel";

    server.reply("Logged|5");
    dm.Logining(true);
    settle();
    // The exact list shows that the login by hand opened the workshop once and the automatic one
    // added nothing.
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"Workshop()"});
}

TEST_F(WorkshopAccounts, PlainPasswordMovesIntoProtectedStorage) {
    PrefStore::current().setString("Login", "Old");
    // Here the password starts out in the plain preference store, next to the login.
    PrefStore::current().setString("Pass", "oldsecret");
    server.reply("Logged|2");
    DatabaseManager& dm = client();
    // The move happens at start, before the login request goes out.
    EXPECT_FALSE(PrefStore::current().has("Pass"));
    // value_or("") turns a missing entry into a failed comparison instead of an exception.
    EXPECT_EQ(CredentialStore::current().load("Pass").value_or(""), "oldsecret");
    simulateReal(2.1);
    settle();
    EXPECT_EQ(server.seen().at(0).field("Password"), "oldsecret");

    // A later login remembers the new account, and its password never reaches the preference store.
    dm.nickT->setText("Newer");
    dm.passT->setText("newsecret");
    server.reply("Logged|3");
    dm.Logining(true);
    settle();
    EXPECT_EQ(PrefStore::current().getString("Login"), "Newer");
    EXPECT_FALSE(PrefStore::current().has("Pass"));
    // The new password replaces "oldsecret" under the same key.
    EXPECT_EQ(CredentialStore::current().load("Pass").value_or(""), "newsecret");
}

} // namespace
} // namespace destruct::test
