// HTTP client: form posts over verified TLS, driven by libcurl's multi interface once a frame.
#pragma once

#include "platform/scene/routine.h"
#include "platform/scene/scene.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace destruct {

/// How a request ended. A transport failure (no connection, refused certificate, time-out, a reply cut
/// short inside its headers), a redirect (never followed) or a status under 200 is a network error; a
/// reply with an HTTP error status (400 and up) is a server error. Only a whole 2xx reply is Ok.
enum class HttpOutcome { Pending, Ok, NetworkError, ServerError };

using FormFields = std::vector<std::pair<std::string, std::string>>;

/// What to post where. Certificate and host name are always checked; only https is spoken.
struct HttpPost {
    std::string url;
    FormFields fields;  ///< sent URL-encoded (UTF-8) in this order
    std::string caFile; ///< PEM file of the certificate(s) to trust; empty: the system's trust store
};

/// One request in flight. Owned by whoever posted it; dropping it abandons the transfer.
class HttpRequest {
  public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    /// Completed in the frame the transfer ends; a routine waits on it with `co_await waitFor(...)`.
    const Completion& completion() const { return completion_; }
    HttpOutcome outcome() const { return outcome_; }
    /// HTTP status of the reply, 0 before one arrived.
    long status() const { return status_; }
    /// The reply body as it came (UTF-8 text for the workshop).
    const std::string& body() const { return body_; }
    /// For network and server errors: curl's text, "reply cut short", or "HTTP " and the status.
    const std::string& error() const { return error_; }

    struct Transfer; ///< the curl side, private to http_client.cpp

  private:
    friend class HttpClient;
    HttpRequest() = default;
    std::unique_ptr<Transfer> transfer_;
    Completion completion_;
    HttpOutcome outcome_ = HttpOutcome::Pending;
    long status_ = 0;
    std::string body_;
    std::string error_;
};

/// The scene's HTTP service: `scene.system<HttpClient>()`. Polls its transfers at the start of each frame
/// (no thread of its own), so routines waiting on a request resume in that frame's routine phase.
class HttpClient : public SceneSystem {
  public:
    explicit HttpClient(Scene&);
    ~HttpClient() override;

    static constexpr long kConnectTimeoutMs = 5000;
    static constexpr long kRequestTimeoutMs = 20000;
    /// Replies longer than this end as a network error (no workshop reply comes near it).
    static constexpr size_t kMaxReplyBytes = 8u << 20;

    /// Starts a POST now; a request that cannot even start is returned already completed with its error.
    std::shared_ptr<HttpRequest> post(const HttpPost& post);
    /// A request that failed before it was sent (a network error with `error` as its text).
    static std::shared_ptr<HttpRequest> refused(std::string error);
    void beginFrame(Scene&) override;
    /// Requests not yet handed over (a held reply counts until it is).
    size_t inFlight() const;
    /// Hands each transfer that ends from now on to its waiters `frames` frames after the one it ended
    /// in (0 at first: in that frame), so a script can show that nothing depends on when a reply comes.
    void setHoldFrames(int frames);

    struct Multi; ///< the curl side, private to http_client.cpp

  private:
    std::shared_ptr<Multi> multi_;
};

} // namespace destruct
