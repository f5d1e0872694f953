// The assembled game against a workshop server that answers what no sound server sends: replies cut
// short, redirects, garbage, numbers at the ends of their range and maps too big to build.
#include "app/workshop_link.h"
#include "maps/map_text.h"
#include "platform/store/pref_store.h"
#include "server/raw_tls_peer.h"
#include "support/run_game.h"
#include "workshop/workshop_replies.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace destruct::test {
namespace {

// Plays scripts in the game against a TLS peer that gives canned answers, then checks what the
// scripts printed. dataDirFor() puts the peer's address and certificate into the settings before
// the game starts, so even the requests the scene makes on its own go there. answer() sets the
// general reply and answerWhen() the one for requests containing a given text. printed() and
// texts() collect the output in script order, which is why the expected lists follow the script
// line by line.
constexpr char kAccountLine[] = "Canvas/Workshop/AccountWindow/AccountLine/Label";
constexpr char kStatusLine[] = "Canvas/Workshop/StatusLine/Label";

/// A data dir whose settings send the game's workshop requests to `peer`.
std::string dataDirFor(const RawTlsPeer& peer) {
    const std::string dir = makeTempDir();
    auto prefs = PrefStore::open(dir);
    prefs->setString(kWorkshopHost, peer.url());
    prefs->setString(kWorkshopCertificate, peer.caFile());
    return dir;
}

/// The values the script printed with `key` ("widget", "get"), in order.
std::vector<nlohmann::json> printed(const GameRun& run, const std::string& key) {
    std::vector<nlohmann::json> out;
    for (const auto& line : run.lines)
        if (line.contains(key)) out.push_back(line["value"]);
    return out;
}

// A widget without text still yields an entry, so the later ones keep their place in the list.
std::vector<std::string> texts(const GameRun& run) {
    std::vector<std::string> out;
    for (const auto& w : printed(run, "widget"))
        out.push_back(w.value("text", "<no text>"));
    return out;
}

TEST(WorkshopHostileServer, BrokenRepliesAndGarbageAreNeverShownAsReplies) {
    RawTlsPeer peer;
    peer.answer(plainReply("0"));
    peer.answerWhen("Registrate=false", plainReply("Limited"));
    peer.answerWhen("Asker=getusersmap&", "HTTP/1.1 200 OK\r\nContent-Type: text/pl");
    peer.answerWhen("Asker=setusersmapavailability",
                    "HTTP/1.1 302 Found\r\nLocation: http://localhost/databaser/usercontroller.php\r\n"
                    "Content-Length: 0\r\n\r\n");
    // The name and % give it the form of a vote reply. All 256 byte values follow, among them NUL,
    // control characters and bytes that are not valid UTF-8.
    std::string garbage = "Oops%";
    for (int b = 0; b < 256; ++b)
        garbage += char(b);
    peer.answerWhen("Asker=ratemap", plainReply(garbage));
    const std::string script = std::string(R"(frames 3
net wait
press Canvas/Workshop/AccountButton
press Canvas/Workshop/AccountWindow/AccountPanel/Registration/ToLogin
type Canvas/Workshop/AccountWindow/AccountPanel/Nickname Player
type Canvas/Workshop/AccountWindow/AccountPanel/Password secret1
press Canvas/Workshop/AccountWindow/AccountPanel/LoginForm/LogIn
net wait
widget )") + kAccountLine + R"(
call DatabaseManager.LoadMapString 0
net wait
widget )" + kStatusLine + R"(
call DatabaseManager.SetMapAvailable 0 1
net wait
widget )" + kStatusLine + R"(
call DatabaseManager.ChangeRating true
net wait
widget )" + kAccountLine + "\n";
    GameRun run = runGame(script, {"--scene", "game", "--data-dir", dataDirFor(peer)});
    ASSERT_EQ(run.status, 0) << run.stdoutText << run.stderrText;
    // One entry for each widget line of the script: login, slot load, availability change and
    // vote.
    const std::vector<std::string> want = {replies::kLimitedMessage, "Network ERROR:reply cut short",
                                           "Network ERROR:HTTP 302: redirects are not followed",
                                           "Unknown error"};
    EXPECT_EQ(texts(run), want) << "a barred login says so; cut and redirected replies are network errors; "
                                   "garbage never reaches the account line";
    // The script starts four requests and the scene asks for the map count by itself.
    EXPECT_GE(peer.served(), 5);
}

/// `n` blocks in a row, as a map text.
std::string blocks(size_t n) {
    std::string s;
    // Lays the blocks out in rows of 100, ten units apart, so that no two share a position: block
    // 123 lands at 230 in row position 10.
    for (size_t i = 0; i < n; ++i)
        s += "0/0/" + std::to_string(i % 100 * 10) + "/110/" + std::to_string(i / 100 * 10) + "/0/0/0/100|";
    return s;
}

TEST(WorkshopHostileServer, NumbersAtTheEndsOfTheRangeAndMapsOverTheCap) {
    RawTlsPeer peer;
    peer.answer(plainReply("Sent%Vote counted"));
    peer.answerWhen("Asker=getusersamount", plainReply(std::to_string(INT_MAX)));
    // The -1 says that the player has not voted yet, so an up vote would add one to a total
    // already at INT_MAX. The map is a single record over the cap.
    peer.answerWhen("Asker=getrandommap3", plainReply("7/2/Nick|-1/" + std::to_string(INT_MAX) + "%" +
                                                      blocks(maptext::kMaxRecords + 1) + "%0/98"));
    GameRun run = runGame(std::string(R"(frames 3
net wait
get Mapper.maxMaps
get Mapper.randMapid
call DatabaseManager.GetRandomMap 1
net wait
widget )") + kStatusLine + R"(
get Mapper.randomMapString
call DatabaseManager.ChangeRating true
get DatabaseManager.totalrating
widget Canvas/Workshop/RatingBar/Total/Label
)",
                          {"--scene", "game", "--data-dir", dataDirFor(peer)});
    ASSERT_EQ(run.status, 0) << run.stdoutText << run.stderrText;
    const auto got = printed(run, "get");
    // Four get lines, in script order: the map count, the drawn slot, the loaded map and the
    // total.
    ASSERT_EQ(got.size(), 4u) << run.stdoutText;
    EXPECT_EQ(got[0], INT_MAX);
    EXPECT_GE(got[1].get<int>(), 1) << "a slot drawn from the whole range, no overflow";
    EXPECT_TRUE(got[2].get<std::string>().empty()) << "nothing of a map over the cap is built";
    // The script reads the total right after the vote, without a net wait, so this is the client's
    // own arithmetic and not a number from the server.
    EXPECT_EQ(got[3], INT_MAX) << "a vote holds the total at the top, never wraps";
    // The status line names the reason the map was refused, while the rating from the same reply
    // is still shown.
    const std::vector<std::string> want = {maptext::kTooManyRecordsMessage, "+" + std::to_string(INT_MAX)};
    EXPECT_EQ(texts(run), want);
}

} // namespace
} // namespace destruct::test
