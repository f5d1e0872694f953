// The workshop server's PostgreSQL store against a database that takes the connection and never
// answers: opening the store gives up after the connect timeout instead of waiting on the socket.
#include "server/server_fixture.h"
#include "server/store.h"

#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace destruct::test {
namespace {

/// A loopback listener whose backlog takes connections that nobody ever reads or answers.
struct SilentDatabase {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentDatabase() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(fd, 8) != 0) return;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) port = ntohs(a.sin_port);
    }
    ~SilentDatabase() {
        if (fd >= 0) close(fd);
    }
};

TEST(ServerPostgresSilent, OpeningTheStoreGivesUpAfterTheConnectTimeout) {
    SilentDatabase db;
    ASSERT_GT(db.port, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_ANY_THROW(
        server::openStore("postgresql://workshop@127.0.0.1:" + std::to_string(db.port) + "/maps"));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 20.0) << "the store waited on a database that never answers";
}

// A database that stops answering mid-service (frozen, as a hung host or a partition looks): each
// request gives up at the store's bound with "ServerError" instead of waiting for ever, and the
// server serves again once the database answers.
TEST(ServerPostgresSilent, ARequestToADatabaseThatStopsAnsweringIsAServerError) {
    std::string why;
    auto pg = Postgres::own(&why);
    if (!pg) GTEST_SKIP() << why;
    TestServer ws(pg->url());
    ASSERT_TRUE(ws.server()) << ws.error();
    ASSERT_EQ(ws.post("usercontroller.php", {{"Asker", "getusersamount"}}).body, "0");
    ASSERT_TRUE(pg->freeze(true));
    auto start = std::chrono::steady_clock::now();
    Reply r = ws.post("usercontroller.php", {{"Asker", "getusersamount"}});
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pg->freeze(false);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "ServerError");
    EXPECT_LT(waited, 15.0) << "the request waited on a database that never answered";
    EXPECT_EQ(ws.post("usercontroller.php", {{"Asker", "getusersamount"}}).body, "0");
}

} // namespace
} // namespace destruct::test
