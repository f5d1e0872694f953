// Workshop client fixture: a scripted-replies server over TLS on loopback and a DatabaseManager with its
// widgets.
#pragma once

#include "support/scene_test_context.h"
#include "workshop/database_manager.h"
#include "workshop/workshop_hooks.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace destruct::test {

/// One request as the server saw it: script path and form fields in the order they came.
struct SeenRequest {
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string field(const std::string& name) const;
};

/// A TLS server on 127.0.0.1 with a certificate for "localhost" made at set-up in a temp dir. Each
/// request gets the reply the test scripted for its script path ("Asker" names the operation).
class ScriptedServer {
  public:
    ScriptedServer();
    ~ScriptedServer();

    int port() const { return port_; }
    const std::string& caFile() const { return caFile_; }
    /// The next replies, in order; when none is queued the reply is "" with status 200.
    void reply(const std::string& body, int status = 200);
    std::vector<SeenRequest> seen();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::string caFile_;
};

/// What the replies asked of the map flow and the editor, as "Call(args)" lines.
class HookRecorder : public Component, public WorkshopMapFlow, public WorkshopEditor {
    DESTRUCT_COMPONENT(HookRecorder)
  public:
    std::vector<std::string> calls;
    void MaxRandomValue(int val) override { calls.push_back("MaxRandomValue(" + std::to_string(val) + ")"); }
    void LoadedMap(const std::string& m, const std::string& o) override {
        calls.push_back("LoadedMap(" + m + "," + o + ")");
    }
    void NoMapsAvailable() override { calls.push_back("NoMapsAvailable()"); }
    void LoadMapWorkshopString(const std::string& s, const std::string& r) override {
        calls.push_back("LoadMapWorkshopString(" + s + "," + r + ")");
    }
    void SetAvailabiliteis(const std::string& a) override { calls.push_back("SetAvailabiliteis(" + a + ")"); }
    void UpdateMatchRate() override { calls.push_back("UpdateMatchRate()"); }
    void Workshop() override { calls.push_back("Workshop()"); }
    void UploadMapWorkshop(bool b) override {
        calls.push_back(std::string("UploadMapWorkshop(") + (b ? "true)" : "false)"));
    }
};

class WorkshopClientTest : public SceneTestContext {
  protected:
    WorkshopClientTest();
    ~WorkshopClientTest() override;

    /// Builds the client with its widgets (and starts the scene, so its start step runs).
    DatabaseManager& client();
    /// Runs frames until `done` holds or 10 s of wall time passed; false on the time-out.
    bool runUntil(const std::function<bool()>& done);
    /// Runs frames until no request of the scene is in flight and its routines have handled the reply.
    void settle();

    bool visible(const Ref<Entity>& e) const { return e && e->activeInHierarchy(); }
    bool statusShown() const;
    std::string statusText() const;
    std::string accountText() const;

    ScriptedServer server;
    HookRecorder* hooks = nullptr;
    std::string dataDir;

  private:
    DatabaseManager* client_ = nullptr;
};

} // namespace destruct::test
