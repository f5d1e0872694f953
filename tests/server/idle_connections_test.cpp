// The workshop server with hundreds of connections held open and silent: players are still served,
// and the silent connections are closed by the server.
#include "server/server_fixture.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace destruct::test {
namespace {

using Clock = std::chrono::steady_clock;

int openSilentConnection(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    if (s >= 0) close(s);
    return -1;
}

// Waits until the server has closed every socket (end of file or a reset) or the deadline passes;
// the sockets still open are returned.
std::size_t stillOpen(std::vector<int>& sockets, Clock::time_point deadline) {
    std::vector<pollfd> open;
    for (int s : sockets)
        open.push_back({s, POLLIN, 0});
    while (!open.empty() && Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(open.data(), open.size(), static_cast<int>(left.count()) + 1) <= 0) continue;
        std::erase_if(open, [](pollfd& p) {
            if (!p.revents) return false;
            char byte;
            return recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0;
        });
        for (pollfd& p : open)
            p.revents = 0;
    }
    return open.size();
}

TEST(ServerIdleConnections, PlayersAreServedAndSilentConnectionsClosed) {
    // Both ends of 500 connections live in this process.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &files);
    ASSERT_GE(files.rlim_cur, 1200u) << "too few file descriptors for the test";

    TestServer ws("sqlite", {}, false, 0); // as many request threads as the server has by default
    ASSERT_TRUE(ws.server()) << ws.error();
    std::vector<int> silent;
    for (int i = 0; i < 500; ++i) {
        int s = openSilentConnection(ws.port());
        ASSERT_GE(s, 0) << "connection " << i;
        silent.push_back(s);
    }
    auto opened = Clock::now();

    // The game's own limits: 5 s to connect (TLS handshake included), 20 s for the reply.
    httplib::SSLClient client("127.0.0.1", ws.port());
    client.set_ca_cert_path(ws.certFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(20, 0);
    auto res = client.Post("/databaser/usercontroller.php", "Asker=getusersamount",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << "not served while 500 connections were held: " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "0");

    auto deadline = opened + std::chrono::seconds(server::ServerConfig{}.readTimeoutSeconds + 3);
    EXPECT_EQ(stillOpen(silent, deadline), 0u) << "silent connections the server kept open";
    for (int s : silent)
        close(s);
}

} // namespace
} // namespace destruct::test
