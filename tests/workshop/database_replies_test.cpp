// The workshop client against a scripted server over TLS: every reply of every request, and its messages.
#include "platform/scene/entity.h"
#include "platform/ui/input_field.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "workshop/reply_text.h"
#include "workshop/workshop_fixture.h"
#include "workshop/workshop_replies.h"

#include <climits>

namespace destruct::test {
namespace {

// Each test scripts the server's reply, starts one request on the client and compares what follows
// with a table: the text, colour and weight of a message line, the calls recorded in hooks->calls
// and the fields the server received. Both server.seen() and hooks->calls grow for as long as a
// test runs. An index into seen() therefore counts every earlier request of that test, and the
// loops clear the hook calls before each case. Client state such as userID, totalrating and
// rateRndMap also carries over from one exchange to the next, so the tests set it again where a
// case depends on it.
constexpr Color kRed = DatabaseManager::kErrorColor;
constexpr Color kWhite = DatabaseManager::kNormalColor;

struct Shown {
    std::string text;
    Color color;
    bool bold;
};

// Replies to map requests are read from the status line (status()), replies to login, registration
// and votes from the account line (account()). A check on the wrong one would see the text of some
// earlier request.
class WorkshopReplies : public WorkshopClientTest {
  protected:
    void SetUp() override { client(); }
    Shown status() { return {statusText(), dm().UserSenderMssg->color, bold(*dm().UserSenderMssg)}; }
    Shown account() { return {accountText(), dm().UserMssg->color, bold(*dm().UserMssg)}; }
    static bool bold(const Text& t) { return t.fontStyle == FontStyle::Bold; }
    DatabaseManager& dm() { return client(); }
    // Writes the login straight into the client without a request, so seen()[0] is still the first
    // request the test itself makes.
    void loggedInAs(int id) {
        dm().nickname = "Player";
        dm().password = "secret1";
        dm().userID = id;
    }
    /// Posts with `start`, answers `reply`, waits for the handling.
    void exchange(const std::string& reply, const std::function<void()>& start) {
        // The reply has to be queued before the request starts, and settle() has to come last, or
        // the expectations would read the client before it handled the reply.
        server.reply(reply);
        start();
        settle();
    }
};

// The tables run many cases through these same three lines, so the reply in the failure text is
// what tells which case failed.
void expectShown(const Shown& got, const Shown& want, const std::string& reply) {
    EXPECT_EQ(got.text, want.text) << "reply " << reply;
    EXPECT_EQ(got.color, want.color) << "reply " << reply;
    EXPECT_EQ(got.bold, want.bold) << "reply " << reply;
}

TEST_F(WorkshopReplies, LoginReadsTheAccountIdAndReportsRefusals) {
    struct Case {
        std::string reply;
        int userID;
        Shown line;
        bool loggedIn;
    };
    // The part before the first | decides the outcome and the second part is the id:
    // "Logged|42|extra" gives 42 and ignores the rest. An id that is no number reads 0, and a
    // missing one leaves userID at the -1 set before the case, yet both still count as logged in.
    const Case cases[] = {
        {"Logged|42|extra", 42, {"Logged in as: Player", kWhite, true}, true},
        {"Logged|abc", 0, {"Logged in as: Player", kWhite, true}, true},
        {"Logged", -1, {"Logged in as: Player", kWhite, true}, true},
        {"NoUser", -1, {"User with this nickname doesn`t exist", kRed, false}, false},
        {"WrongPass", -1, {"Wrong password", kRed, false}, false},
        {"Limited", -1, {replies::kLimitedMessage, kRed, false}, false},
        {"Busy|1", -1, {"Unknown error", kRed, true}, false},
    };
    for (const auto& c : cases) {
        // Starting from -1 tells an id that was never written from one that was read as 0. The
        // panel is shown again because a successful login hides it, and the refusals further down
        // the table expect to find it open.
        dm().userID = -1;
        dm().starterPanel->setActive(true);
        dm().nickT->setText("Player");
        dm().passT->setText("secret1");
        exchange(c.reply, [&] { dm().Logining(true); });
        EXPECT_EQ(dm().userID, c.userID) << c.reply;
        expectShown(account(), c.line, c.reply);
        EXPECT_EQ(visible(dm().starterPanel), !c.loggedIn) << c.reply;
        // The screen block must go after a refusal as well as after a login, or the player could
        // not try again.
        EXPECT_FALSE(visible(dm().blockScreen)) << c.reply;
    }
    const auto seen = server.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].path, DatabaseManager::kUserStart);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Login", "Player"}, {"Password", "secret1"}, {"Registrate", "false"}, {"Device", "Android"}};
    // The comparison covers the order of the fields as well as their values.
    EXPECT_EQ(seen[0].fields, want);
}

TEST_F(WorkshopReplies, RegistrationLogsInWithTheFormAndRemembersItFirstLogin) {
    dm().nickT->setText("Newcomer");
    dm().passT->setText("longpass");
    dm().passT2->setText("longpass");
    // An existing name is reported in the normal colour, unlike the other refusals in this test.
    exchange("Exist", [&] { dm().Registrating(true); });
    expectShown(account(), {"User with this nickname already exist", kWhite, false}, "Exist");
    exchange("Strange", [&] { dm().Registrating(true); });
    expectShown(account(), {"Unknown error", kRed, true}, "Strange");
    exchange("Limited", [&] { dm().Registrating(true); });
    expectShown(account(), {replies::kLimitedMessage, kRed, false}, "Limited");
    // The server's refusals of a name or a password say what was refused.
    exchange("BadNickname", [&] { dm().Registrating(true); });
    expectShown(account(), {"This nickname is not allowed", kRed, false}, "BadNickname");
    exchange("ShortPassword", [&] { dm().Registrating(true); });
    expectShown(account(), {"6+ symbols are required", kRed, false}, "ShortPassword");
    // Five refused registrations have gone by here, and none of them may mark the player as new.
    EXPECT_FALSE(dm().firstLogin);

    // Two replies are queued because the client follows an accepted registration with a login of
    // its own. exchange() queues only one, so it does not fit here.
    server.reply("Registred");
    server.reply("Logged|7");
    dm().Registrating(true);
    // Seven requests are five refusals, the registration and the login. Waiting for the id as well
    // makes sure that the login's reply was handled, not just that its request arrived.
    ASSERT_TRUE(runUntil([&] { return server.seen().size() == 7 && dm().userID == 7; }));
    settle();
    EXPECT_TRUE(dm().firstLogin);
    const auto seen = server.seen();
    EXPECT_EQ(seen[5].field("Registrate"), "true");
    EXPECT_EQ(seen[6].field("Registrate"), "false");
    EXPECT_EQ(seen[6].field("Login"), "Newcomer");
    // The hook calls are not cleared in this test, so this also proves that none of the refusals
    // started an upload.
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"UploadMapWorkshop(false)"});
}

TEST_F(WorkshopReplies, LoadSlotHandsTheMapAndRatingToTheEditor) {
    loggedInAs(3);
    struct Case {
        std::string reply;
        Shown status;
        std::vector<std::string> calls;
    };
    // A good reply has three parts split by %: availability flags, map text and rating.
    // "1|0|0|1|0%map text%12" hands over the map with 12 and then the flags, while a rating that
    // is no number, such as x, arrives as "-". With only two parts nothing is handed over and the
    // error shows.
    const Case cases[] = {
        {"WrongPass", {"Wrong password", kRed, false}, {}},
        {"MissingLoginData", {"Login first", kRed, true}, {}},
        {"MissingSlot", {"Cannot load slot", kRed, false}, {}},
        {"NoUser", {"User doesn`t exist", kRed, true}, {}},
        {"Limited", {replies::kLimitedMessage, kRed, false}, {}},
        {"1|0|0|1|0%map text%12",
         {"Processing...", kWhite, false},
         {"LoadMapWorkshopString(map text,12)", "SetAvailabiliteis(1|0|0|1|0)"}},
        {"0|0|0|0|0%other%x",
         {"Processing...", kWhite, false},
         {"LoadMapWorkshopString(other,-)", "SetAvailabiliteis(0|0|0|0|0)"}},
        {"0|0|0|0|0%only two", {"Unknown error", kRed, true}, {}},
    };
    for (const auto& c : cases) {
        hooks->calls.clear();
        exchange(c.reply, [&] { dm().LoadMapString(2); });
        expectShown(status(), c.status, c.reply);
        EXPECT_EQ(hooks->calls, c.calls) << c.reply;
    }
    const auto seen = server.seen();
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Login", "Player"}, {"Password", "secret1"}, {"Asker", "getusersmap"}, {"Slot", "2"}};
    EXPECT_EQ(seen[0].path, DatabaseManager::kUserController);
    EXPECT_EQ(seen[0].fields, want);
}

// Uploads and availability changes share one table because most refusals read the same for both.
// The order of the rows matters: the checks after the loop pick requests by position.
TEST_F(WorkshopReplies, UploadAndAvailabilityReplies) {
    loggedInAs(3);
    struct Case {
        bool upload;
        std::string reply;
        Shown status;
    };
    const Case cases[] = {
        {true, "Sent", {"Done", kWhite, false}},
        {true, "WrongPass", {"Wrong password", kRed, false}},
        {true, "MissingLoginData", {"Login first", kRed, true}},
        {true, "MissingMap", {"Cannot upload map", kRed, false}},
        {true, "MissingSlot", {"Cannot upload slot", kRed, false}},
        {true, "NoUser", {"User doesn`t exist", kRed, true}},
        {true, "What", {"Unknown error", kRed, true}},
        {true, "Limited", {replies::kLimitedMessage, kRed, false}},
        {false, "Sent", {"Done", kWhite, false}},
        {false, "WrongInput", {"Missing some data", kRed, false}},
        {false, "WrongPass", {"Wrong password", kRed, false}},
        {false, "MissingLoginData", {"Login first", kRed, true}},
        {false, "MissingData", {"Missing data", kRed, false}},
        {false, "NoUser", {"User doesn`t exist", kRed, true}},
        {false, "What", {"Unknown error", kRed, true}},
        {false, "Limited", {replies::kLimitedMessage, kRed, false}},
    };
    for (const auto& c : cases) {
        hooks->calls.clear();
        exchange(c.reply, [&] {
            if (c.upload)
                dm().SendMap("m;1%env", 4, true);
            else
                dm().SetMapAvailable(4, 1);
        });
        expectShown(status(), c.status, c.reply);
        // Only an accepted upload changes the stored map, so the same "Sent" for an availability
        // change must not update the match rate.
        const bool matched = c.upload && c.reply == "Sent";
        EXPECT_EQ(hooks->calls,
                  matched ? std::vector<std::string>{"UpdateMatchRate()"} : std::vector<std::string>{});
    }
    const auto seen = server.seen();
    // The last argument of SendMap travels as Reset, true as "1" and false as "0".
    const std::vector<std::pair<std::string, std::string>> upload = {
        {"Login", "Player"}, {"Password", "secret1"}, {"Asker", "setusersmap"},
        {"Map", "m;1%env"},  {"Slot", "4"},           {"Reset", "1"}};
    EXPECT_EQ(seen[0].fields, upload);
    const std::vector<std::pair<std::string, std::string>> availability = {
        {"Login", "Player"},
        {"Password", "secret1"},
        {"Asker", "setusersmapavailability"},
        {"Availability", "1"},
        {"Slot", "4"}};
    // The eight upload rows take positions 0 to 7, so 8 is the first availability request. Adding
    // or removing an upload row shifts this index.
    EXPECT_EQ(seen[8].fields, availability);

    // An empty upload clears the slot: a bold notice that stays 4 s.
    exchange("Sent", [&] { dm().SendMap("", 0, false); });
    expectShown(status(), {"Job done", kWhite, true}, "Sent (empty map)");
    EXPECT_EQ(server.seen().back().field("Reset"), "0");
    // 3.9 s and then 0.2 s more bracket the 4 s limit: still shown at 3.9, gone at 4.1.
    simulateReal(3.9);
    EXPECT_TRUE(statusShown());
    simulateReal(0.2);
    EXPECT_FALSE(statusShown());
}

TEST_F(WorkshopReplies, CountTellsTheMapFlowAndGivesTheControlsBack) {
    exchange("25", [&] { dm().GetMapsAvailable(); });
    exchange("many", [&] { dm().GetMapsAvailable(); });
    exchange("-3", [&] { dm().GetMapsAvailable(); });
    // One more than the largest 32-bit int. The hook calls are not cleared between the four
    // replies, so the single MaxRandomValue(25) below shows that the other three were dropped.
    exchange("2147483648", [&] { dm().GetMapsAvailable(); });
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"MaxRandomValue(25)"})
        << "no count is negative or past 32 bits";
    EXPECT_EQ(server.seen()[0].fields,
              (std::vector<std::pair<std::string, std::string>>{{"Asker", "getusersamount"}}));
    // Three of the four replies were unusable, and the controls must come back all the same.
    EXPECT_FALSE(visible(dm().blockScreen));
    for (auto& e : dm().toHide)
        EXPECT_TRUE(e->activeSelf()) << e->name();
    EXPECT_FALSE(statusShown());
}

TEST_F(WorkshopReplies, RandomMapRepliesInTheirOrder) {
    // The length decides between these two: a reply of 50 characters counts as no map, one of 51
    // is loaded as a map.
    const std::string fifty(50, 'm');
    const std::string fiftyOne(51, 'm');
    struct Case {
        std::string reply;
        std::vector<std::string> calls;
        std::string status; // "" : only "Processing..."
    };
    const Case cases[] = {
        {"MissingSlot", {"NoMapsAvailable()"}, "Cannot load slot"},
        {"NoMaps", {"NoMapsAvailable()"}, "No Maps ToLoad"},
        {fifty, {"NoMapsAvailable()"}, ""},
        {fiftyOne, {"LoadedMap(" + fiftyOne + ",)"}, ""},
    };
    for (const auto& c : cases) {
        hooks->calls.clear();
        // The bar is switched on before each case, so finding it hidden after the loop is the work
        // of the last reply, the map without a header.
        dm().ratingPanel->setActive(true);
        exchange(c.reply, [&] { dm().GetRandomMap(3); });
        EXPECT_EQ(hooks->calls, c.calls) << c.reply;
        EXPECT_EQ(statusText(), c.status.empty() ? "Processing..." : c.status) << c.reply;
    }
    EXPECT_FALSE(visible(dm().ratingPanel)) << "a map without a header hides the rating bar";
    expectShown(status(), {"Processing...", kWhite, false}, fiftyOne);
    // The filter's index is the first number of Params: the first request, made before this line,
    // sent "0/0", this one sends "2/1". ID is "-1" because this test never logs in.
    dm().filterParams->setIndex(2);
    exchange("NoMaps", [&] { dm().GetRandomMap(9); });
    const auto seen = server.seen();
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Asker", "getrandommap3"}, {"ID", "-1"}, {"Slot", "9"}, {"Params", "2/1"}};
    EXPECT_EQ(seen.back().fields, want);
    EXPECT_EQ(seen.front().field("Params"), "0/0");
}

TEST_F(WorkshopReplies, RandomMapHeaderShowsTheRatingAndKeepsTheOwnerRecord) {
    const std::string map = std::string(60, 'b') + ";";
    // The header before the first % is the owner record, then | and the player's own vote / total.
    // Here the record is 7/2/Nick, the vote 1 and the total 5, and whatever follows the second %
    // is dropped.
    const std::string reply = "7/2/Nick|1/5%" + map + "%ignored";
    loggedInAs(12);
    exchange(reply, [&] { dm().GetRandomMap(1); });
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"LoadedMap(" + map + ",Nick)"});
    EXPECT_TRUE(visible(dm().ratingPanel));
    EXPECT_EQ(dm().mapRatingT->text, "+5");
    EXPECT_EQ(dm().totalrating, 5);
    EXPECT_EQ(dm().rateRndMap, 1);
    EXPECT_EQ(dm().mapownerdata, "7/2/Nick");
    // The vote doubles as the index of the mark to light: 1 is up, 0 is down, and -1 means no vote
    // yet.
    EXPECT_TRUE(visible(dm().ratings[1]));
    EXPECT_FALSE(visible(dm().ratings[0]));

    // Nobody logged in: the total shows, the vote buttons do not, the stored record stays.
    dm().userID = -1;
    hooks->calls.clear();
    // The owner's name still goes to the map, but the record is not replaced by 9/9/Other, since
    // only a logged in player can send it back with a vote.
    exchange("9/9/Other|0/-3%" + map, [&] { dm().GetRandomMap(1); });
    EXPECT_EQ(dm().mapRatingT->text, "-3");
    EXPECT_EQ(dm().mapownerdata, "7/2/Nick");
    for (auto& r : dm().ratings)
        EXPECT_FALSE(r->transform().parent()->activeSelf());
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"LoadedMap(" + map + ",Other)"});

    // A short owner record has no name; a total that is no number reads 0.
    hooks->calls.clear();
    exchange("7/2|1/x%" + map, [&] { dm().GetRandomMap(1); });
    EXPECT_EQ(dm().mapRatingT->text, "0");
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"LoadedMap(" + map + ",)"});

    // An owner name that is no plain text is never shown as the map's name; its record still goes back.
    loggedInAs(12);
    hooks->calls.clear();
    // The name holds a control character and a byte that UTF-8 never uses. The record must keep
    // both unchanged, because the server gets it back as the Map field of a vote.
    exchange("8/1/Ni\x01ck\xff|-1/2%" + map, [&] { dm().GetRandomMap(1); });
    EXPECT_EQ(hooks->calls, std::vector<std::string>{"LoadedMap(" + map + ",)"});
    EXPECT_EQ(dm().mapownerdata, "8/1/Ni\x01ck\xff");
}

TEST_F(WorkshopReplies, VoteArithmeticAndReplies) {
    loggedInAs(12);
    dm().totalrating = 4;
    // No vote yet, so voting up adds one: 4 becomes 5. Switching to down then takes that vote back
    // and counts the new one, 5 - 2 = 3.
    dm().rateRndMap = -1;
    dm().mapownerdata = "7/2/Nick";
    exchange("Sent%ok", [&] { dm().ChangeRating(true); });
    EXPECT_EQ(dm().mapRatingT->text, "+5");
    EXPECT_TRUE(visible(dm().ratings[1]));
    exchange("Sent%ok", [&] { dm().ChangeRating(false); });
    EXPECT_EQ(dm().mapRatingT->text, "+3");
    EXPECT_TRUE(visible(dm().ratings[0]));
    EXPECT_FALSE(visible(dm().ratings[1]));
    exchange("Sent%ok", [&] { dm().ChangeRating(false); });
    EXPECT_EQ(dm().mapRatingT->text, "+3") << "the same vote again changes nothing locally";
    // A total from the server at either end of the range is held there by a vote, never wrapped.
    dm().totalrating = INT_MIN;
    // With an up vote standing, a down vote would subtract two, which does not fit below INT_MIN.
    dm().rateRndMap = 1;
    exchange("Sent%ok", [&] { dm().ChangeRating(false); });
    EXPECT_EQ(dm().totalrating, INT_MIN);
    dm().totalrating = 3;
    dm().rateRndMap = 0;
    const auto seen = server.seen();
    // Four votes, four requests: repeating a vote leaves the total alone but is still sent.
    ASSERT_EQ(seen.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> want = {{"Login", "Player"},
                                                                   {"Password", "secret1"},
                                                                   {"Asker", "ratemap"},
                                                                   {"Slot", "1"},
                                                                   {"Map", "7/2/Nick"}};
    EXPECT_EQ(seen[0].fields, want);
    EXPECT_EQ(seen[2].field("Slot"), "0");

    struct Case {
        std::string reply;
        Shown line;
    };
    // An unknown reply is quoted after "Unknown error:" only if it is plain text and short enough.
    // The string with an explicit length needs it because of the NUL inside, and the row of x is
    // four characters over the limit thanks to its "Odd%".
    const Case cases[] = {
        {"Sent", {"Processing...", kWhite, false}},
        {"NoUser%", {"User with this nickname doesn`t exist", kRed, false}},
        {"Logged%1", {"Processing...", kWhite, false}},
        {"Odd%1", {"Unknown error:Odd%1", kRed, true}},
        {"Limited%Too many failed logins", {replies::kLimitedMessage, kRed, false}},
        {std::string("Odd%\0\x1b[2J\xc3", 9), {"Unknown error", kRed, true}},
        {"Odd%" + std::string(kLongestShownText, 'x'), {"Unknown error", kRed, true}},
    };
    for (const auto& c : cases) {
        exchange(c.reply, [&] { dm().ChangeRating(true); });
        expectShown(account(), c.line, c.reply);
    }
}

TEST_F(WorkshopReplies, EachStatusMessageStaysItsOwnFullTime) {
    // Counted from here, the second message starts at 1 s and, being an error, stays until 5 s
    // although 3 was passed. The checks at 4.9 s and 5.1 s bracket that, well after the first
    // message's own time has run out.
    dm().ThrowMessage("first", false, false, 3);
    simulateReal(1.0);
    dm().ThrowMessage("second", true, false, 3);
    simulateReal(1.0);
    EXPECT_TRUE(statusShown()) << "the first message's hide must not cut the second one short";
    EXPECT_EQ(statusText(), "second");
    simulateReal(2.9);
    EXPECT_TRUE(statusShown()) << "an error stays 4 s";
    simulateReal(0.2);
    EXPECT_FALSE(statusShown());
    // With the third argument true the given time counts: still shown at 0.45 s, gone at 0.55 s.
    dm().ThrowMessage("custom", false, true, 0.5f);
    simulateReal(0.45);
    EXPECT_TRUE(statusShown());
    simulateReal(0.1);
    EXPECT_FALSE(statusShown());
}

} // namespace
} // namespace destruct::test
