// The raw TLS peer: OpenSSL on a blocking socket, one connection at a time on its own thread.
#include "server/raw_tls_peer.h"

#include "support/run_game.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace destruct::test {

void makeLocalhostCertificate(const std::string& dir) {
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
        " -subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout " +
        dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    // A fatal assertion returns from this function only; the caller carries on after it.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl could not make a test certificate";
}

// State shared between the test's thread and the serving thread. The context, listener, port and
// certificate path are set before the thread starts and stay unchanged while it runs; the mutex
// guards the default answer and the routes, and the two counters and flags that change meanwhile
// are atomic.
struct RawTlsPeer::Impl {
    SSL_CTX* ctx = nullptr;
    int listener = -1;
    int port = 0;
    std::string caFile;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<int> served{0};
    std::mutex mutex;
    std::string raw;
    std::vector<std::pair<std::string, std::string>> routes;

    // Searches the form body as it was sent, still percent-encoded, so a needle must be written in
    // encoded form. The answer is copied under the lock, which lets a test change the answers
    // during a slow write.
    std::string answerFor(const std::string& body) {
        std::lock_guard lock(mutex);
        for (auto& [needle, answer] : routes)
            if (body.find(needle) != std::string::npos) return answer;
        return raw;
    }

    void serve(int fd);
    void run() {
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            // The 20 ms limit is how the loop gets to notice the stop flag when no client
            // connects. Serving happens on this same thread, so further clients wait in the listen
            // backlog.
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0) serve(fd);
        }
    }
};

namespace {

/// Reads the request's headers and its Content-Length body, so the client has sent all before the answer;
/// the body, or nothing when the request did not come whole.
std::optional<std::string> readRequest(SSL* ssl) {
    std::string in;
    char buf[4096];
    size_t end = std::string::npos;
    // A read may bring the start of the body along with the headers; it stays in the buffer and
    // counts towards the length below.
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        in.append(buf, static_cast<size_t>(n));
    }
    size_t length = 0;
    const size_t at = in.find("Content-Length:");
    // The header name with its colon is 15 characters, and strtoul skips the space after it. A
    // match past the blank line belongs to the body and is ignored; without the header the length
    // is 0.
    if (at != std::string::npos && at < end) length = std::strtoul(in.c_str() + at + 15, nullptr, 10);
    // With the blank line at offset 120 and a length of 10, reading goes on until 134 bytes are
    // in.
    while (in.size() < end + 4 + length) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        in.append(buf, static_cast<size_t>(n));
    }
    return in.substr(end + 4);
}

} // namespace

// Takes ownership of the socket and closes it on each path. The read timeout keeps a silent client
// from holding up the only serving thread, and with it the destructor's join.
void RawTlsPeer::Impl::serve(int fd) {
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    std::optional<std::string> body;
    // An empty body still counts as a request, since the optional then holds an empty string; only
    // an incomplete request skips the answer.
    if (SSL_accept(ssl) == 1 && (body = readRequest(ssl))) {
        const std::string answer = answerFor(*body);
        // With an empty answer the client sees the connection close without a byte of reply, yet
        // the request is counted as served.
        if (!answer.empty()) SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
        ++served;
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(fd);
}

// The socket listens before the thread starts, so a client may connect as soon as the constructor
// returns. Port 0 asks the kernel for a free port, which getsockname then reads back.
RawTlsPeer::RawTlsPeer() : impl_(std::make_unique<Impl>()) {
    const std::string dir = makeTempDir();
    makeLocalhostCertificate(dir);
    impl_->caFile = dir + "/cert.pem";
    impl_->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(impl_->ctx, impl_->caFile.c_str());
    SSL_CTX_use_PrivateKey_file(impl_->ctx, (dir + "/key.pem").c_str(), SSL_FILETYPE_PEM);
    impl_->listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(impl_->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(impl_->listener, 16);
    socklen_t len = sizeof addr;
    getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&addr), &len);
    impl_->port = ntohs(addr.sin_port);
    // The thread holds a plain pointer to Impl; it stays valid because the destructor joins the
    // thread before the unique_ptr frees the object.
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl] { impl->run(); });
}

RawTlsPeer::~RawTlsPeer() {
    // The flag must be set before the join, or the join would never return. The listener and
    // context are released only afterwards, as the thread uses both until it ends.
    impl_->stop = true;
    impl_->thread.join();
    close(impl_->listener);
    SSL_CTX_free(impl_->ctx);
}

int RawTlsPeer::port() const {
    return impl_->port;
}

const std::string& RawTlsPeer::caFile() const {
    return impl_->caFile;
}

void RawTlsPeer::answer(const std::string& raw) {
    std::lock_guard lock(impl_->mutex);
    impl_->raw = raw;
}

// Routes add up and are searched in order, so a later call with the same needle does not replace
// the earlier answer.
void RawTlsPeer::answerWhen(const std::string& needle, const std::string& raw) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.emplace_back(needle, raw);
}

std::string plainReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

int RawTlsPeer::served() const {
    return impl_->served;
}

} // namespace destruct::test
