// Test fixture: the assembled game scene with the level editor entered, and helpers to aim and place.
#pragma once

#include "support/scene_test_context.h"

#include "builder/builder.h"
#include "platform/store/pref_store.h"

#include <memory>
#include <string>

namespace destruct::test {

/// `n` blocks of type 0 in a row along x, one metre apart from `from`, on the build plate, as map text.
inline std::string blocks(int n, int from = 0) {
    std::string s;
    for (int i = from; i < from + n; ++i)
        s += "0/0/" + std::to_string(i * 10) + "/110/0/0/0/0/100|";
    return s;
}

class EditorScene : public SceneTestContext {
  protected:
    static void SetUpTestSuite();
    EditorScene();
    ~EditorScene() override;

    Builder& b() { return *Builder::B; }
    /// Runs the first map's start-up, then enters build mode.
    void enterBuildMode();
    /// Aims at a point of the build plate from above and lets the preview follow.
    void aimFloor(float x, float z);
    void placeAt(float x, float z);
    int count(const char* tag) const;
    /// Runs frames until no load is running (at most `limit`).
    void finishLoading(int limit = 400);
    std::string status() const;

    std::unique_ptr<PrefStore> store;
    static constexpr float kPlateTop = 10.5f;
};

} // namespace destruct::test
