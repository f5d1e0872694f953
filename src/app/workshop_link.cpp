// Fills the workshop endpoint from the settings or from the game's own loopback server.
#include "app/workshop_link.h"

#include "platform/core/log.h"
#include "platform/store/pref_store.h"
#include "server/embedded.h"
#include "workshop/workshop_endpoint.h"

namespace destruct {

// Chooses the server the workshop client talks to and writes it into the shared endpoint. A host
// from the settings wins and nothing is started; otherwise the embedded server is started and
// handed to the caller.
std::unique_ptr<server::WorkshopServer> linkWorkshop(const PrefStore& prefs, const std::string& dataDir,
                                                     const std::string& assetsDir) {
    WorkshopEndpoint& endpoint = WorkshopEndpoint::current();
    std::string host = prefs.getString(kWorkshopHost);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (!host.empty()) {
        endpoint = {host, prefs.getString(kWorkshopCertificate)};
        return nullptr;
    }
    std::string error;
    auto own = server::startEmbedded(dataDir, assetsDir + "/workshop/seed.json", &error);
    if (!own.server) {
        log::error("workshop: cannot start the game's own server: " + error);
        // Drops any address set earlier, so the client is not left pointing at it.
        endpoint = {};
        return nullptr;
    }
    endpoint = {own.baseUrl, own.caFile};
    return std::move(own.server);
}

} // namespace destruct
