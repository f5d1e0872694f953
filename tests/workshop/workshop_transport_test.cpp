// The workshop client's transport: network and server errors, certificate and host checks, abandoned
// requests.
#include "platform/core/log.h"
#include "platform/net/http_client.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"
#include "server/raw_tls_peer.h"
#include "workshop/workshop_endpoint.h"
#include "workshop/workshop_fixture.h"

namespace destruct::test {
namespace {

// Base of the transport tests. The client is built before each test body, and tests then redirect
// it through `dm().host` and the endpoint's CA file, send a request, settle, and read the status
// line, the account line and the recorded hook calls.
class WorkshopTransport : public WorkshopClientTest {
  protected:
    void SetUp() override { client(); }
    DatabaseManager& dm() { return client(); }
    bool bold(const Ref<Text>& t) const { return t->fontStyle == FontStyle::Bold; }
    /// Real seconds the status line stays up after `start` shows it and its request ends.
    double statusSeconds(const std::function<void()>& start) {
        // Frames run while the request is in flight, and each advances the clock by this step. A
        // hundred of them add only 0.1 s, so the time measured is nearly all the line's own.
        frameDt = 0.001; // the request's own time barely moves the clock
        const double shownAt = clock().realtimeSinceStartup;
        start();
        settle();
        frameDt = 1.0 / 60.0;
        // The ten-second cap ends the loop if the line stays up; the value returned is then far
        // from what the tests expect, and they fail instead of hanging.
        while (statusShown() && clock().realtimeSinceStartup - shownAt < 10)
            frames(1);
        return clock().realtimeSinceStartup - shownAt;
    }
};

TEST_F(WorkshopTransport, NetworkErrorShowsCurlsTextInRedForFourSeconds) {
    // No server is expected on port 1, so the connection itself fails.
    dm().host = "https://localhost:1";
    const double shown = statusSeconds([&] { dm().LoadMapString(0); });
    EXPECT_NEAR(shown, 4.0, 0.05);
    const std::string head = "Network ERROR:";
    // rfind with position 0 is a prefix test. Only the head is compared in full, because the rest
    // is curl's wording.
    ASSERT_EQ(statusText().rfind(head, 0), 0u) << statusText();
    EXPECT_GT(statusText().size(), head.size()) << "curl's own text follows";
    EXPECT_EQ(dm().UserSenderMssg->color, DatabaseManager::kErrorColor);
    EXPECT_TRUE(bold(dm().UserSenderMssg));
    EXPECT_FALSE(visible(dm().blockScreen));

    dm().Logining(true);
    settle();
    // The account line shows the bare message, without the detail that the status line adds.
    EXPECT_EQ(accountText(), "Network ERROR");
    EXPECT_TRUE(bold(dm().UserMssg));
}

TEST_F(WorkshopTransport, ProcessingNoticeStaysOneAndAHalfSeconds) {
    server.reply("0|0|0|0|0%map%1");
    // The tolerance of 0.05 s is three frames of 1/60 s, which leaves room for the line to go away
    // on a frame boundary.
    EXPECT_NEAR(statusSeconds([&] { dm().LoadMapString(1); }), 1.5, 0.05);
    EXPECT_EQ(statusText(), "Processing...");
}

TEST_F(WorkshopTransport, HttpErrorStatusIsAServerError) {
    server.reply("oops", 500);
    dm().GetRandomMap(1);
    settle();
    // The text is built from the status code; the body "oops" appears nowhere in it.
    EXPECT_EQ(statusText(), "Server ERROR:HTTP 500");
    EXPECT_TRUE(hooks->calls.empty()) << "a failed request reaches neither the map flow nor the editor";
    server.reply("oops", 503);
    dm().Logining(true);
    settle();
    EXPECT_EQ(accountText(), "Server ERROR");
}

TEST_F(WorkshopTransport, RefusesUntrustedCertificatesOtherHostsAndPlainHttp) {
    const std::string port = std::to_string(server.port());
    struct Case {
        const char* why;
        std::string host;
        std::string caFile;
    };
    // Each case has one thing wrong and keeps the port of the running server, so a refusal cannot
    // come from an unreachable address.
    const Case cases[] = {
        {"certificate not in the system's trust store", "https://localhost:" + port, ""},
        {"certificate made for another host name", "https://127.0.0.1:" + port, server.caFile()},
        {"plain HTTP", "http://localhost:" + port, server.caFile()},
    };
    for (const auto& c : cases) {
        dm().host = c.host;
        // Changed after the client was built, so the test relies on the CA file being looked up
        // for each request. Host and file are both set in each round, which leaves nothing over
        // from the case before.
        WorkshopEndpoint::current().caFile = c.caFile;
        // A well-formed reply is waiting, so a request that got through would show up in the hook
        // calls.
        server.reply("0|0|0|0|0%map%1");
        dm().LoadMapString(0);
        settle();
        EXPECT_EQ(statusText().rfind("Network ERROR:", 0), 0u) << c.why << ": " << statusText();
        EXPECT_TRUE(hooks->calls.empty()) << c.why;
    }
}

// There is no settle() between the steps: the screen must be blocked as soon as the call returns,
// and given back as soon as the routines are stopped, before another frame runs.
TEST_F(WorkshopTransport, AbandonedRequestGivesTheScreenBack) {
    dm().LoadMapString(0);
    EXPECT_TRUE(visible(dm().blockScreen));
    for (auto& e : dm().toHide)
        EXPECT_FALSE(e->activeSelf());
    dm().stopAllRoutines(); // as the map flow does when a map is played
    EXPECT_FALSE(visible(dm().blockScreen));
    for (auto& e : dm().toHide)
        EXPECT_TRUE(e->activeSelf());
    // Gives a late reply frames to arrive in; it must not reach the hooks of a request that was
    // given up.
    frames(30);
    EXPECT_TRUE(hooks->calls.empty());
    dm().LoadMapString(1); // still in flight when the scene ends with the test
}

TEST_F(WorkshopTransport, NoServerAddressIsANetworkErrorSaidAtMostOnce) {
    int warnings = 0, errors = 0;
    // The listener holds references to the two local counters, so it has to be removed before the
    // test returns. The checks in the loop are non-fatal, so the removal below is reached even
    // when they fail.
    log::setListener([&](log::Level level, const std::string&) {
        warnings += level == log::Level::Warning;
        errors += level == log::Level::Error;
    });
    dm().host.clear();
    server.reply("0|0|0|0|0%map%1");
    // Two rounds, because the player must see the message each time while the log may carry the
    // warning at most once.
    for (int i = 0; i < 2; ++i) {
        dm().LoadMapString(0);
        settle();
        EXPECT_EQ(statusText(), "Network ERROR:no workshop server address is set");
    }
    log::setListener(nullptr);
    EXPECT_LE(warnings, 1);
    EXPECT_EQ(errors, 0) << "no transport error for a request never sent";
    EXPECT_TRUE(hooks->calls.empty());
}

TEST_F(WorkshopTransport, OverlongReplyIsANetworkError) {
    // One byte over the limit, the shortest body that has to be refused.
    server.reply(std::string(HttpClient::kMaxReplyBytes + 1, 'x'));
    dm().GetRandomMap(1);
    settle();
    EXPECT_EQ(statusText(), "Network ERROR:reply too long");
    EXPECT_TRUE(hooks->calls.empty());
}

// Replies no real server sends, from a raw TLS peer: none of them may reach a reply handler as a body.
TEST_F(WorkshopTransport, BrokenRepliesAreNetworkErrors) {
    RawTlsPeer peer;
    // The peer has its own address and certificate, so host and CA file must change together; with
    // the old file the certificate would be refused before any of the replies below was read.
    dm().host = peer.url();
    WorkshopEndpoint::current().caFile = peer.caFile();
    struct Case {
        const char* why;
        std::string raw;
        std::string error;
    };
    // `error` is the start of the expected text. Where it is only "Network ERROR:", the wording
    // after it is left open.
    const Case cases[] = {
        {"cut inside the status line", "HTTP/1.1 20", "Network ERROR:"},
        {"cut inside the headers", "HTTP/1.1 200 OK\r\nContent-Type: text/pl",
         "Network ERROR:reply cut short"},
        {"headers without their blank line", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n",
         "Network ERROR:reply cut short"},
        {"a redirect to plain HTTP",
         "HTTP/1.1 302 Found\r\nLocation: http://localhost:1/databaser/x.php\r\nContent-Length: 0\r\n\r\n",
         "Network ERROR:HTTP 302: redirects are not followed"},
        {"nothing at all", "", "Network ERROR:"},
    };
    for (const auto& c : cases) {
        // Set once for each case and used by both requests below, so the map request and the login
        // meet the same broken reply.
        peer.answer(c.raw);
        dm().LoadMapString(0);
        settle();
        EXPECT_EQ(statusText().rfind(c.error, 0), 0u) << c.why << ": " << statusText();
        dm().Logining(true);
        settle();
        EXPECT_EQ(accountText(), "Network ERROR") << c.why;
    }
    // The recorder is not cleared between rounds, so this one check covers all the cases.
    EXPECT_TRUE(hooks->calls.empty());
}

} // namespace
} // namespace destruct::test
