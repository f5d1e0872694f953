// The editor's workshop panel uploading to the real workshop server over TLS, on both stores: every
// map the panel allows reaches the server whole.
#include "builder/builder_fixture.h"

#include "platform/net/http_client.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "server/server_fixture.h"
#include "workshop/database_manager.h"
#include "workshop/workshop_endpoint.h"

#include <chrono>
#include <thread>

namespace destruct::test {
namespace {

// Each record gets its own pair of third and fourth fields, in rows of 40: record 0 has -200 and
// 110, record 41 has -190 and 120. No two records are alike, so a lost or swapped one shows in the
// comparison.
std::string blocks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "0/0/" + std::to_string((i % 40) * 10 - 200) + "/" + std::to_string(110 + (i / 40) * 10) +
             "/0/0/0/0/100|";
    return s;
}

class PanelUploads : public EditorScene, public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        ws = std::make_unique<TestServer>(GetParam());
        // Only a store that is not installed skips the test; any other start-up error fails at the
        // assertion below.
        if (!ws->server() && ws->error().find("not installed") != std::string::npos)
            GTEST_SKIP() << ws->error();
        ASSERT_TRUE(ws->server()) << ws->error();
        ASSERT_GT(ws->account("Uploader", "secret1"), 0);
    }
    // The endpoint is static and would otherwise carry this server's address and certificate into
    // the next test.
    void TearDown() override { WorkshopEndpoint::current() = {}; }

    // Points the scene's client at the test server, logged in as the test's account.
    DatabaseManager& client() {
        DatabaseManager& db = *DatabaseManager::instance;
        db.host = "https://127.0.0.1:" + std::to_string(ws->port());
        WorkshopEndpoint::current() = {db.host, ws->certFile()};
        db.nickname = "Uploader";
        db.password = "secret1";
        return db;
    }
    // The sleep gives the server real time to answer and the frame lets the scene run on. It gives
    // up after 5000 rounds, at least 10 seconds, without failing, so callers must check the
    // outcome.
    void finishRequests() {
        HttpClient* http = scene().findSystem<HttpClient>();
        for (int i = 0; http && http->inFlight() > 0 && i < 5000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frames(1);
        }
    }
    std::string serverSlot(int slot) {
        return ws
            ->post("usercontroller.php", {{"Login", "Uploader"},
                                          {"Password", "secret1"},
                                          {"Asker", "getusersmap"},
                                          {"Slot", std::to_string(slot)}})
            .body;
    }

    std::unique_ptr<TestServer> ws;
};

TEST_P(PanelUploads, EveryMapThePanelAllowsReachesTheServerWhole) {
    enterBuildMode();
    DatabaseManager& db = client();
    for (int records : {51, 200, 300, 2000}) {
        const std::string text = blocks(records);
        store->setString("Map0", text + "%0/98");
        // Cleared so that the "Done" of the previous size cannot pass for this one.
        db.UserSenderMssg->text.clear();
        b().UploadMapWorkshop(false);
        finishRequests();
        EXPECT_EQ(db.UserSenderMssg->text, "Done") << records << " records";
        // Read back by a direct post, not through the panel's client, so the stored text is
        // checked independently.
        EXPECT_EQ(serverSlot(0), "0|0|0|0|0%" + text + "%0%0/98") << records << " records";
        finishLoading();
    }
}

// The store's name doubles as the test name's suffix, which must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(Stores, PanelUploads, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace destruct::test
