// libcurl behind HttpClient: one multi handle a scene, one easy handle a request, polled without waiting.
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace destruct {

struct HttpClient::Multi {
    CURLM* handle = nullptr;
    std::unordered_map<CURL*, HttpRequest*> requests;
    int64_t frame = 0; ///< frames polled
    int hold = 0;
    /// Ended transfers not yet handed over, with the frame they are due in, in the order they ended.
    std::vector<std::pair<CURL*, int64_t>> held;
    Multi() : handle(curl_multi_init()) {}
    ~Multi() { curl_multi_cleanup(handle); }
};

struct HttpRequest::Transfer {
    std::shared_ptr<HttpClient::Multi> multi;
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string body;
    bool overLimit = false;
    bool headersEnded = false;                ///< the blank line after the final reply's headers arrived
    HttpOutcome ended = HttpOutcome::Pending; ///< how it ended, until it is handed over

    ~Transfer() {
        if (!easy) return;
        if (multi) {
            curl_multi_remove_handle(multi->handle, easy);
            multi->requests.erase(easy);
            // A later request may get the same handle: a reply held for this one must not reach it.
            std::erase_if(multi->held, [&](const std::pair<CURL*, int64_t>& h) { return h.first == easy; });
        }
        curl_easy_cleanup(easy);
    }
};

namespace {

// Runs curl's process-wide setup once, however many clients are made.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning less than was offered makes curl fail the transfer; the flag lets beginFrame() tell
// this from other failures. A body of exactly 8388608 bytes still passes, one more byte does not.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpRequest::Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > HttpClient::kMaxReplyBytes) {
        t->overLimit = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// Watches the header lines: a reply whose headers never ended was cut short, whatever curl makes of it.
size_t seeHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpRequest::Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) t->headersEnded = false; // a new reply (after an interim one)
    if (line == "\r\n" || line == "\n") t->headersEnded = true;
    return size * count;
}

// Escapes names and values apart, so their own '&' and '=' cannot split a field: {"a", "x y"},
// {"b", "1&2"} gives "a=x%20y&b=1%262". Even a field with an empty name adds '=', so the separator
// test works from the second field on.
std::string encodeForm(CURL* easy, const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        char* n = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(easy, value.data(), static_cast<int>(value.size()));
        out += n ? n : "";
        out += '=';
        out += v ? v : "";
        curl_free(n);
        curl_free(v);
    }
    return out;
}

} // namespace

HttpRequest::~HttpRequest() = default;

HttpClient::HttpClient(Scene&) {
    // Must come before Multi, whose constructor already calls curl.
    globalInit();
    multi_ = std::make_shared<Multi>();
}

HttpClient::~HttpClient() {
    // Requests still held elsewhere outlive the scene's service; they stay pending and never touch it.
    for (auto& [easy, request] : multi_->requests) {
        curl_multi_remove_handle(multi_->handle, easy);
        // Makes the later ~Transfer skip the multi. multi_ still holds its own reference, so the
        // map being walked stays alive.
        request->transfer_->multi.reset();
    }
}

// The request has no Transfer and never enters the map, so it is completed here; no later frame
// would do it.
std::shared_ptr<HttpRequest> HttpClient::refused(std::string error) {
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    request->outcome_ = HttpOutcome::NetworkError;
    request->error_ = std::move(error);
    request->completion_.complete();
    return request;
}

std::shared_ptr<HttpRequest> HttpClient::post(const HttpPost& post) {
    auto transfer = std::make_unique<HttpRequest::Transfer>();
    transfer->easy = curl_easy_init();
    CURL* easy = transfer->easy;
    if (!easy) return refused("cannot start a request");
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    // Secured HTTP only, certificate chain and host name always checked.
    curl_easy_setopt(easy, CURLOPT_URL, post.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!post.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, post.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    const std::string form = encodeForm(easy, post.fields);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, seeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    transfer->multi = multi_;
    request->transfer_ = std::move(transfer);
    multi_->requests[easy] = request.get();
    curl_multi_add_handle(multi_->handle, easy);
    return request;
}

namespace {

/// The request's reply and error as the transfer ended; its outcome waits in the transfer.
void readEnded(HttpRequest::Transfer& t, CURLcode result, long status, HttpOutcome& outcome,
               std::string& error) {
    if (t.overLimit) {
        outcome = HttpOutcome::NetworkError;
        error = "reply too long";
    } else if (result != CURLE_OK) {
        outcome = HttpOutcome::NetworkError;
        error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
    } else if (!t.headersEnded) {
        outcome = HttpOutcome::NetworkError;
        error = "reply cut short";
    } else if (status >= 400) {
        outcome = HttpOutcome::ServerError;
        error = "HTTP " + std::to_string(status);
    } else if (status >= 300 || status < 200) {
        outcome = HttpOutcome::NetworkError;
        error = "HTTP " + std::to_string(status) +
                (status >= 300 ? ": redirects are not followed" : ": no reply");
    } else {
        outcome = HttpOutcome::Ok;
    }
}

} // namespace

void HttpClient::beginFrame(Scene&) {
    ++multi_->frame;
    if (multi_->requests.empty()) return;
    int running = 0;
    curl_multi_perform(multi_->handle, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_->handle, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = multi_->requests.find(msg->easy_handle);
        if (it == multi_->requests.end()) continue;
        HttpRequest& r = *it->second;
        HttpRequest::Transfer& t = *r.transfer_;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status_);
        r.body_ = std::move(t.body);
        readEnded(t, msg->data.result, r.status_, t.ended, r.error_);
        multi_->held.emplace_back(msg->easy_handle, multi_->frame + multi_->hold);
    }
    // Handed over in the order they ended; a dropped request took its entry with it.
    std::erase_if(multi_->held, [&](const std::pair<CURL*, int64_t>& h) {
        if (h.second > multi_->frame) return false;
        auto it = multi_->requests.find(h.first);
        if (it == multi_->requests.end()) return true;
        HttpRequest& r = *it->second;
        r.outcome_ = r.transfer_->ended;
        r.completion_.complete();
        return true;
    });
}

void HttpClient::setHoldFrames(int frames) {
    multi_->hold = std::max(0, frames);
}

size_t HttpClient::inFlight() const {
    size_t n = 0;
    for (auto& [easy, request] : multi_->requests)
        if (request->outcome_ == HttpOutcome::Pending) ++n;
    return n;
}

} // namespace destruct
