// The console's `net wait [S]`: runs frames until the scene's web requests have all ended.
#include "platform/net/http_client.h"
#include "platform/scene/console.h"

#include <chrono>
#include <string>
#include <thread>

namespace destruct {
namespace {

/// Scripts cannot know how long a server takes; they wait for the replies instead, bounded in wall time.
void cmdNet(Console& con, const std::vector<std::string>& a, const std::string&) {
    double limit = 30;
    try {
        if (a.empty() || a.size() > 2 || a[0] != "wait") throw std::invalid_argument("");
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

const bool kRegistered = Console::addCommand("net", cmdNet);

} // namespace
} // namespace destruct
