// Slow clients and gzip bombs over raw TLS connections for the load driver.
#include "server/load/hostile.h"

#include <openssl/ssl.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace load {

namespace {

using Clock = std::chrono::steady_clock;

SSL_CTX* context() {
    // The load driver checks nothing here: these connections are the attack, not the players.
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        return c;
    }();
    return ctx;
}

struct Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    void close() {
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
        fd = -1;
        ssl = nullptr;
    }
    bool open(const std::string& host, int port, const std::string& from) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{}, to{};
        local.sin_family = to.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        inet_pton(AF_INET, host.c_str(), &to.sin_addr);
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        timeval wait{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close();
            return false;
        }
        ssl = SSL_new(context());
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) == 1) return true;
        close();
        return false;
    }
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (ssl && sent < bytes.size()) {
            int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return ssl != nullptr;
    }
    std::string firstLine() {
        char buf[256];
        int n = ssl ? SSL_read(ssl, buf, sizeof buf) : 0;
        std::string got(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        return got.substr(0, got.find('\r'));
    }
};

// 1 GiB of one letter as gzip: about a megabyte on the wire.
std::string gzipBomb() {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string block(1 << 20, 'a'), out;
    char buf[1 << 16];
    for (int i = 0; i < 1024; ++i) {
        z.next_in = reinterpret_cast<Bytef*>(block.data());
        z.avail_in = static_cast<uInt>(block.size());
        int flush = i == 1023 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

} // namespace

std::string loopbackAddress(int block, int index) {
    return "127." + std::to_string(block) + "." + std::to_string(index / 250) + "." +
           std::to_string(index % 250 + 1);
}

Hostile::Hostile(std::string host, int port, int slow, int bombs, int seconds, HostileFigures& figures)
    : host_(std::move(host)), port_(port), figures_(figures) {
    // Several threads share the slow connections, so that opening them again keeps pace with the cuts.
    constexpr int kTricklers = 8;
    for (int t = 0; t < kTricklers && slow > 0; ++t)
        threads_.emplace_back([=, this] { trickle(t, kTricklers, slow, seconds); });
    if (bombs > 0) threads_.emplace_back([=, this] { bomb(bombs, seconds); });
}

Hostile::~Hostile() {
    for (auto& t : threads_)
        t.join();
}

// Each connection sends a request line, then a header line every 2 s, and is opened again when the
// server cuts it.
void Hostile::trickle(int first, int step, int slow, int seconds) {
    auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<Connection> open(static_cast<std::size_t>(slow));
    const std::string start = "POST /databaser/usercontroller.php HTTP/1.1\r\nHost: load\r\n";
    for (int round = 0; Clock::now() < until; ++round) {
        auto next = Clock::now() + std::chrono::seconds(2);
        for (int i = first; i < slow && Clock::now() < until; i += step) {
            Connection& c = open[static_cast<std::size_t>(i)];
            if (c.ssl && !c.send("X-Slow-" + std::to_string(round) + ": 1\r\n")) {
                c.close();
                ++figures_.slowCut;
            }
            if (c.ssl) continue;
            if (c.open(host_, port_, loopbackAddress(2, i)) && c.send(start))
                ++figures_.slowOpened;
            else
                ++figures_.slowRefused;
        }
        std::this_thread::sleep_until(next);
    }
    for (auto& c : open)
        c.close();
}

// Bombs evenly over the run; each must be refused (415) without being inflated.
void Hostile::bomb(int bombs, int seconds) {
    const std::string body = gzipBomb();
    const std::string head =
        "POST /databaser/usercontroller.php HTTP/1.1\r\nHost: load\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Encoding: gzip\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    auto start = Clock::now();
    for (int i = 0; i < bombs; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(1000L * seconds * i / bombs));
        Connection c;
        if (!c.open(host_, port_, loopbackAddress(3, i)) || !c.send(head)) {
            ++figures_.bombsUnsent;
            c.close();
            continue;
        }
        c.send(body); // the server may answer and close before the body is all sent
        std::string line = c.firstLine();
        c.close();
        ++(line.rfind("HTTP/1.1 415", 0) == 0 ? figures_.bombsRefused : figures_.bombsOther);
    }
}

} // namespace load
