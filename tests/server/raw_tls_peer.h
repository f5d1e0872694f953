// A TLS peer on loopback standing in for a workshop server that answers every request with bytes the
// test gives it, for replies no real HTTP server sends: headers cut short, binary garbage, a redirect.
#pragma once

#include <memory>
#include <string>

namespace destruct::test {

/// Listens on 127.0.0.1 with a fresh certificate for "localhost"; each connection's request is read
/// whole, then answered with the bytes given for it exactly as given, and the connection is closed.
class RawTlsPeer {
  public:
    RawTlsPeer();
    ~RawTlsPeer();
    RawTlsPeer(const RawTlsPeer&) = delete;
    RawTlsPeer& operator=(const RawTlsPeer&) = delete;

    int port() const;
    const std::string& caFile() const;
    std::string url() const { return "https://localhost:" + std::to_string(port()); }
    /// The bytes every later request gets that no `answerWhen` matches.
    void answer(const std::string& raw);
    /// The bytes every later request gets whose form body contains `needle` ("Asker=ratemap"); the
    /// first match in the order given wins.
    void answerWhen(const std::string& needle, const std::string& raw);
    /// Requests answered so far.
    int served() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// A whole HTTP/1.1 reply with status 200 and `body` as plain text.
std::string plainReply(const std::string& body);

/// Writes a self-signed certificate for "localhost" only as DIR/cert.pem with its key DIR/key.pem.
void makeLocalhostCertificate(const std::string& dir);

} // namespace destruct::test
