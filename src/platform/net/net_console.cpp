// The console's `net wait [S]` (frames until the scene's web requests have all ended) and `net hold N`.
#include "platform/net/http_client.h"
#include "platform/scene/console.h"

#include <chrono>
#include <string>
#include <thread>

namespace destruct {
namespace {

/// Scripts cannot know how long a server takes; they wait for the replies instead, bounded in wall time.
void waitForReplies(Console& con, const std::vector<std::string>& a) {
    double limit = 30;
    try {
        if (a.size() > 2) throw std::invalid_argument("");
        if (a.size() == 2) limit = std::stod(a[1]);
    } catch (...) {
        return con.error("usage: net wait [S]");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    for (;;) {
        HttpClient* http = con.scene().findSystem<HttpClient>();
        if (!http || http->inFlight() == 0) return;
        if (std::chrono::steady_clock::now() > deadline)
            return con.error("net wait: requests still running after " + a.back() + " s");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        con.frame();
    }
}

/// Replies handed over frames late: a run that must not depend on when they come can be shown not to.
void holdReplies(Console& con, const std::vector<std::string>& a) {
    int frames = -1;
    try {
        size_t used = 0;
        if (a.size() == 2) frames = std::stoi(a[1], &used);
        if (a.size() == 2 && used != a[1].size()) frames = -1;
    } catch (...) {
        frames = -1;
    }
    if (frames < 0) return con.error("usage: net hold FRAMES");
    con.scene().system<HttpClient>().setHoldFrames(frames);
}

void cmdNet(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (!a.empty() && a[0] == "wait") return waitForReplies(con, a);
    if (!a.empty() && a[0] == "hold") return holdReplies(con, a);
    con.error("usage: net wait [S] | net hold FRAMES");
}

const bool kRegistered = Console::addCommand("net", cmdNet);

} // namespace
} // namespace destruct
