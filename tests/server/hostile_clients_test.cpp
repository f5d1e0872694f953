// The workshop server against clients that send too much, send it slowly or hold connections: each
// is refused at its bound and everyone else is still served.
#include "server/raw_tls.h"
#include "server/server_fixture.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace destruct::test {
namespace {

using Clock = std::chrono::steady_clock;

// Attacks a test server with oversized requests, trickled headers and held connections, and checks
// after or during each that an ordinary client still gets its answer. RawTls sends the misbehaving
// traffic from chosen loopback addresses, while gameRequest plays the ordinary client. The limits
// under test are shortened through the config callback of TestServer where the defaults would take
// too long or too many connections. allowFiles comes first in the slow-client test, because both
// ends of its connections live in this process.
void allowFiles(rlim_t wanted) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit up to the hard one and never lowers it: a soft limit of 1024 with a
    // hard limit of 2048 and 4096 wanted gives 2048.
    files.rlim_cur = std::max(files.rlim_cur, std::min(files.rlim_max, wanted));
    setrlimit(RLIMIT_NOFILE, &files);
}

// A request from the game's own kind of client (5 s to connect, 20 s for the reply): the time it took,
// or a negative time when it was not served.
double gameRequest(TestServer& ws) {
    // The clock starts before the client exists, so the time covers connecting, the handshake and
    // the reply.
    auto start = Clock::now();
    httplib::SSLClient client("127.0.0.1", ws.port());
    client.set_ca_cert_path(ws.certFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(20, 0);
    auto res = client.Post("/databaser/usercontroller.php", "Asker=getusersamount",
                           "application/x-www-form-urlencoded");
    // The body must be "0", the user count of a store without accounts; another status or text
    // counts as not served.
    if (!res || res->status != 200 || res->body != "0") return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds a chunked body of whole 64 KiB chunks, each announced in hex as 10000, closed by the zero
// chunk. The size is rounded up, so chunked(1) holds 65,536 bytes and chunked(limit + 1) is over
// the limit.
std::string chunked(std::size_t bytes) {
    std::string chunk(64 * 1024, 'a');
    std::string out;
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    for (std::size_t sent = 0; sent < bytes; sent += chunk.size())
        out += size + chunk + "\r\n";
    return out + "0\r\n\r\n";
}

TEST(ServerHostileRequests, EachIsRefusedAtItsBoundAndBodiesUpToTheLimitServed) {
    TestServer ws("sqlite");
    ASSERT_TRUE(ws.server()) << ws.error();
    const std::size_t limit = server::HttpLimits{}.maxBody;
    std::string manyFields;
    for (int i = 0; i < 65; ++i)
        manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
    // "Asker=getusersamount&Pad=" is 25 characters long, so the padding brings the body to exactly
    // the limit.
    std::string filled = "Asker=getusersamount&Pad=" + std::string(limit - 25, 'a');
    // Each request is written out raw, so that it can break rules a client library would keep. The
    // row with a Content-Length of limit + 1 sends no body at all: the refusal has to come from
    // the header alone.
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"a gzip body",
         postRequest("usercontroller.php", "Asker=getusersamount", "Content-Encoding: gzip\r\n"), 415},
        {"a gzip transfer coding",
         "POST /databaser/usercontroller.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" +
             chunked(1),
         415},
        {"a header line of 17,000 bytes",
         postRequest("usercontroller.php", "Asker=getusersamount",
                     "X-Big: " + std::string(17000, 'b') + "\r\n"),
         431},
        {"65 more header fields", postRequest("usercontroller.php", "Asker=getusersamount", manyFields), 431},
        {"a length one byte over the limit",
         "POST /databaser/usercontroller.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
             std::to_string(limit + 1) + "\r\n\r\n",
         413},
        {"a chunked body over the limit",
         "POST /databaser/usercontroller.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked(limit + 1),
         413},
        {"a body of exactly the limit", postRequest("usercontroller.php", filled), 200},
        {"a GET", "GET /databaser/usercontroller.php HTTP/1.1\r\nHost: x\r\n\r\n", 405},
    };
    for (const auto& c : cases) {
        // A connection per case, so that one the server closes after a refusal does not affect the
        // next.
        RawTls tls(ws.port());
        ASSERT_TRUE(tls.open()) << c.what;
        tls.send(c.request);
        EXPECT_EQ(tls.status(10), c.status) << c.what;
    }
    // A reply to a POST is always the whole reply, whatever ranges are asked for.
    RawTls ranged(ws.port());
    std::string ranges = "Range: bytes=0-0";
    // Adds 1,999 more ranges to the first, alternating 1-1 and 0-0, for 2,000 in all.
    for (int i = 1; i < 2000; ++i)
        ranges += "," + std::to_string(i % 2) + "-" + std::to_string(i % 2);
    ranged.send(postRequest("usercontroller.php", "Asker=getusersamount", ranges + "\r\n"));
    std::string reply = ranged.receive(10);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 60);
    // The five characters are the blank line that ends the headers and then the body "0", so no
    // multipart wrapping can be present.
    EXPECT_EQ(reply.substr(reply.size() - 5), "\r\n\r\n0") << "the reply's body is its own, whole";
    EXPECT_GT(gameRequest(ws), 0) << "the server still serves";
}

TEST(ServerSlowClients, OthersAreServedWhileTheyTrickleAndEachIsCutAtItsDeadline) {
    allowFiles(4096);
    constexpr int kSlow = 300;
    // Eight request threads against 300 slow clients: if each slow client held a thread, none
    // would be left for gameRequest. The request deadline is cut to 2 s.
    TestServer ws("sqlite", {}, false, 8, [](server::ServerConfig& c) { c.http.requestSeconds = 2; });
    ASSERT_TRUE(ws.server()) << ws.error();
    // From 300 addresses, so that the limit per address is not what stops them.
    std::vector<std::unique_ptr<RawTls>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawTls>(ws.port(), "127.0.2." + std::to_string(i % 250 + 1)));
        if (i >= 250)
            slow.back() = std::make_unique<RawTls>(ws.port(), "127.0.3." + std::to_string(i % 250 + 1));
        ASSERT_TRUE(slow.back()->open()) << "slow connection " << i;
        // No blank line follows, so the request stays unfinished and the server keeps waiting for
        // more headers.
        slow.back()->send("POST /databaser/usercontroller.php HTTP/1.1\r\nHost: x\r\n");
    }
    auto opened = Clock::now();
    std::atomic<bool> done{false};
    std::atomic<int> cut{0};
    // Each sends a header line every half second: no single read ever waits long.
    std::thread trickle([&] {
        std::vector<bool> closed(kSlow, false);
        // The round limit ends the thread after about 20 s even if done is never set.
        for (int round = 0; !done && round < 40; ++round) {
            for (int i = 0; i < kSlow; ++i)
                if (!closed[i] && !slow[i]->send("X-Slow-" + std::to_string(round) + ": 1\r\n")) {
                    closed[i] = true;
                    ++cut;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    double served = gameRequest(ws);
    EXPECT_GT(served, 0) << "not served while " << kSlow << " slow clients trickled";
    std::printf("served in %.3f s while %d slow clients trickled\n", served, kSlow);
    // Leaves as soon as all are cut, and gives up 8 s after the last connection was opened, well
    // past the 2 s deadline.
    while (cut < kSlow && Clock::now() < opened + std::chrono::seconds(8))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Set before join, or the thread would run its remaining rounds. The join must come before
    // slow is destroyed, since the thread uses it.
    done = true;
    trickle.join();
    EXPECT_EQ(cut.load(), kSlow) << "slow clients still connected well past the request deadline";
}

TEST(ServerSlowClients, ConnectionsPerAddressAreCappedAndOthersStillServed) {
    TestServer ws("sqlite", {}, false, 8, [](server::ServerConfig& c) { c.http.connectionsPerAddress = 4; });
    ASSERT_TRUE(ws.server()) << ws.error();
    // The connections count against the cap as long as this vector owns them.
    std::vector<std::unique_ptr<RawTls>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawTls>(ws.port(), "127.0.4.1"));
        EXPECT_TRUE(held.back()->open()) << "connection " << i << " within the cap";
    }
    RawTls over(ws.port(), "127.0.4.1");
    EXPECT_FALSE(over.open()) << "a fifth connection from one address is closed before its handshake";
    RawTls elsewhere(ws.port(), "127.0.4.2");
    EXPECT_TRUE(elsewhere.open());
    EXPECT_GT(gameRequest(ws), 0);
    // A connection that ends frees its place.
    held.pop_back();
    bool reopened = false;
    // The server notices the closed connection in its own time, so the test retries for about 2 s.
    // Each try is a temporary that closes again at the end of its statement.
    for (int tries = 0; tries < 40 && !reopened; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reopened = RawTls(ws.port(), "127.0.4.1").open();
    }
    EXPECT_TRUE(reopened);
}

} // namespace
} // namespace destruct::test
