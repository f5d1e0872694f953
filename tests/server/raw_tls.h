// A TLS connection to the test server that sends bytes exactly as given, from a chosen loopback
// address: for requests no well-behaved client would send, and for clients that send slowly.
#pragma once

#include <memory>
#include <string>

struct ssl_st;

namespace destruct::test {

class RawTls {
  public:
    // Connects from `from` (any 127.x.y.z address is this machine) and makes the TLS handshake;
    // open() is false when the server refused or closed the connection.
    RawTls(int port, const std::string& from = "127.0.0.1");
    ~RawTls();
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    bool open() const { return ssl_ != nullptr; }
    // False when the server has closed the connection.
    bool send(const std::string& bytes);
    // Everything the server sends until it closes or `seconds` pass.
    std::string receive(double seconds);
    // The status of the reply's first line; 0 when no reply came within `seconds`.
    int status(double seconds);

  private:
    int fd_ = -1;
    ::ssl_st* ssl_ = nullptr;
};

// A POST of body to the given script with extra header lines ("Name: value\r\n" each).
std::string postRequest(const std::string& script, const std::string& body, const std::string& extra = "",
                        const std::string& type = "application/x-www-form-urlencoded");

struct RawReply {
    int status = 0; // 0: no reply
    std::string body;
};
// One form POST from address `from`, answered or not within 20 s.
RawReply postFrom(int port, const std::string& from, const std::string& script, const std::string& body);

} // namespace destruct::test
