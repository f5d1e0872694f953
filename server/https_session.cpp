// A connection's requests: read within the limits, handled on a request thread, answered.
#include "server/https_session.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <chrono>
#include <iterator>
#include <optional>

namespace destruct::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Stream = beast::ssl_stream<beast::tcp_stream>;

bool ConnectionCount::enter(const std::string& address, const HttpLimits& limits) {
    std::lock_guard lock(mutex_);
    int& mine = perAddress_[address];
    if (mine >= limits.connectionsPerAddress || total_ >= limits.maxConnections) {
        if (mine == 0) perAddress_.erase(address);
        return false;
    }
    ++mine;
    ++total_;
    return true;
}

void ConnectionCount::leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    --total_;
}

namespace {

class Admitted {
  public:
    Admitted(ConnectionCount& count, std::string address) : count_(count), address_(std::move(address)) {}
    ~Admitted() { count_.leave(address_); }
    Admitted(const Admitted&) = delete;
    Admitted& operator=(const Admitted&) = delete;

  private:
    ConnectionCount& count_;
    std::string address_;
};

// A request from the moment it is read until its reply is written (or the connection ends first).
class InFlight {
  public:
    explicit InFlight(ConnectionCount& count) : count_(&count) { count_->beginRequest(); }
    ~InFlight() { done(); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    void done() {
        if (count_) count_->endRequest();
        count_ = nullptr;
    }

  private:
    ConnectionCount* count_;
};

// A request read whole, or the status that refuses it, or nothing to answer (the peer left, the
// deadline passed).
struct Reading {
    std::optional<HttpRequest> request;
    int refusal = 0;
    bool keepAlive = false;
};

bool isParseError(const boost::system::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::bad_target).category();
}

// The parser's own refusals: too much header, too much body, or a request that is not HTTP.
int refusalFor(const boost::system::error_code& ec) {
    if (ec == http::error::header_limit) return 431;
    if (ec == http::error::body_limit) return 413;
    if (ec == http::error::end_of_stream || ec == http::error::partial_message) return 0;
    return isParseError(ec) ? 400 : 0;
}

bool onlyIdentity(beast::string_view coding) {
    return coding.empty() || beast::iequals(coding, "identity");
}

bool onlyChunked(beast::string_view codings) {
    for (auto token : http::token_list(codings))
        if (!beast::iequals(token, "chunked")) return false;
    return true;
}

// Why a request whose header has come is refused before its body is read; 0: it is not.
int headerRefusal(const http::request<http::string_body>& req, const HttpLimits& limits) {
    auto fields = static_cast<std::size_t>(std::distance(req.begin(), req.end()));
    if (fields > limits.maxHeaderFields) return 431;
    if (req.method() != http::verb::post) return 405;
    // No coding is ever decoded: a small body cannot become a large one here.
    if (!onlyIdentity(req[http::field::content_encoding])) return 415;
    if (!onlyChunked(req[http::field::transfer_encoding])) return 415;
    return 0;
}

net::awaitable<Reading> readRequest(Stream& stream, beast::flat_buffer& buffer, const HttpLimits& limits,
                                    const std::string& address) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser.body_limit(limits.maxBody);
    boost::system::error_code ec;
    co_await http::async_read_header(stream, buffer, parser, net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return Reading{std::nullopt, refusalFor(ec), false};
    if (int refused = headerRefusal(parser.get(), limits)) co_return Reading{std::nullopt, refused, false};
    if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
        http::response<http::empty_body> go{http::status::continue_, 11};
        co_await http::async_write(stream, go, net::redirect_error(net::use_awaitable, ec));
        if (ec) co_return Reading{};
    }
    co_await http::async_read(stream, buffer, parser, net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return Reading{std::nullopt, refusalFor(ec), false};
    auto& req = parser.get();
    HttpRequest out;
    std::string_view target(req.target().data(), req.target().size());
    out.path = std::string(target.substr(0, target.find('?')));
    out.contentType = std::string(req[http::field::content_type]);
    out.body = std::move(req.body());
    out.address = address;
    co_return Reading{std::move(out), 0, req.keep_alive()};
}

net::awaitable<bool> writeReply(Stream& stream, const HttpReply& reply, unsigned version, bool keepAlive) {
    http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    if (reply.status == 405) res.set(http::field::allow, "POST");
    res.keep_alive(keepAlive);
    res.body() = reply.body;
    res.prepare_payload();
    boost::system::error_code ec;
    co_await http::async_write(stream, res, net::redirect_error(net::use_awaitable, ec));
    co_return !ec;
}

// Closes after a last reply: the peer may still be sending a body we refused, and a close with
// unread bytes would reset the connection before it reads the reply. So stop sending, and take what
// it still sends for a moment before closing.
net::awaitable<void> closeAfterReply(Stream& stream) {
    auto& socket = beast::get_lowest_layer(stream).socket();
    boost::system::error_code ec;
    socket.shutdown(tcp::socket::shutdown_send, ec);
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
    std::array<char, 16 * 1024> sink;
    std::size_t taken = 0;
    while (!ec && taken < 64 * 1024 * 1024)
        taken += co_await beast::get_lowest_layer(stream).async_read_some(
            net::buffer(sink), net::redirect_error(net::use_awaitable, ec));
    socket.close(ec);
}

} // namespace

net::awaitable<void> serveConnection(SessionContext& context, tcp::socket socket) {
    boost::system::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    if (ec) co_return;
    auto ip = peer.address();
    if (ip.is_v6() && ip.to_v6().is_v4_mapped())
        ip = net::ip::make_address_v4(net::ip::v4_mapped, ip.to_v6());
    const std::string address = ip.to_string();
    // Refused at once, before the handshake costs anything.
    if (!context.connections.enter(address, context.limits)) co_return;
    Admitted admitted(context.connections, address);
    const HttpLimits& limits = context.limits;
    Stream stream(std::move(socket), context.tls);
    auto& tcpStream = beast::get_lowest_layer(stream);
    // One deadline for the handshake and the whole first request; each later request gets its own
    // from the moment the reply before it was written.
    tcpStream.expires_after(std::chrono::seconds(limits.requestSeconds));
    co_await stream.async_handshake(net::ssl::stream_base::server,
                                    net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return;
    beast::flat_buffer buffer(limits.maxHeaderBytes + 64 * 1024);
    for (;;) {
        Reading reading = co_await readRequest(stream, buffer, limits, address);
        if (!reading.request && reading.refusal == 0) co_return;
        HttpReply reply{reading.refusal, ""};
        InFlight counted(context.connections);
        if (reading.request) {
            const HttpRequest& request = *reading.request;
            reply = co_await net::co_spawn(
                context.workers, [&]() -> net::awaitable<HttpReply> { co_return context.handler(request); },
                net::use_awaitable);
        }
        tcpStream.expires_after(std::chrono::seconds(limits.replySeconds));
        bool written = co_await writeReply(stream, reply, 11, reading.keepAlive);
        counted.done();
        if (!written) co_return;
        if (!reading.keepAlive) {
            co_await closeAfterReply(stream);
            co_return;
        }
        tcpStream.expires_after(std::chrono::seconds(limits.requestSeconds));
    }
}

} // namespace destruct::server
