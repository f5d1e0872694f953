// Raw TLS connections over OpenSSL for the server's tests.
#include "server/raw_tls.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace destruct::test {

namespace {

// Built on first use and shared by each RawTls for the rest of the process. Initialising a local
// static is thread-safe, so tests may open connections from several threads.
SSL_CTX* clientContext() {
    // The tests talk to their own server: the certificate is not what is under test here.
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        return c;
    }();
    return ctx;
}

// Returns a connected socket that the caller must close, or -1 with nothing left open. Binding
// before connecting is what sets the source address; the local port stays 0, so the kernel picks
// one.
int connectFrom(int port, const std::string& from) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    // Bounds each blocking read, including those in the handshake, so a server that goes quiet
    // halfway through a TLS record cannot hang the test.
    timeval wait{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

} // namespace

// A failed handshake drops the TLS object but keeps the socket until destruction. The other
// methods therefore test ssl_, not fd_, to see whether the connection is usable.
RawTls::RawTls(int port, const std::string& from) {
    fd_ = connectFrom(port, from);
    if (fd_ < 0) return;
    ssl_ = SSL_new(clientContext());
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
}

// SSL_free does not close a descriptor given through SSL_set_fd, so the socket is closed
// separately. No TLS close message is sent first.
RawTls::~RawTls() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) close(fd_);
}

bool RawTls::send(const std::string& bytes) {
    if (!ssl_) return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // SSL_write takes an int length, so large input goes out in pieces of at most 1 MiB: 2.5
        // MiB takes at least three calls.
        int n = SSL_write(ssl_, bytes.data() + sent,
                          static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20)));
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawTls::receive(double seconds) {
    std::string out;
    if (!ssl_) return out;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[16384];
    while (std::chrono::steady_clock::now() < until) {
        // Bytes OpenSSL has already decrypted no longer show up in poll, so the socket is polled
        // only when none are pending. Otherwise the rest of a record could sit unread until the
        // deadline.
        if (SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            // The extra millisecond makes up for the rounding down: with 0.4 ms left, poll waits 1
            // ms instead of spinning on 0.
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        }
        int n = SSL_read(ssl_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

int RawTls::status(double seconds) {
    std::string reply = receive(seconds);
    // In "HTTP/1.1 200 OK" the prefix takes 9 characters and the code sits at 9 to 11, hence the
    // minimum of 12.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

// The extra lines go in just before the blank line, so each must bring its own line ending.
// "Connection: close" lets receive() finish when the server hangs up instead of using its full
// time.
std::string postRequest(const std::string& script, const std::string& body, const std::string& extra,
                        const std::string& type) {
    return "POST /databaser/" + script + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra +
           "\r\n" + body;
}

RawReply postFrom(int port, const std::string& from, const std::string& script, const std::string& body) {
    RawTls tls(port, from);
    if (!tls.send(postRequest(script, body))) return {};
    std::string reply = tls.receive(20);
    auto end = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return {};
    return {std::stoi(reply.substr(9, 3)), reply.substr(end + 4)};
}

} // namespace destruct::test
