// TestScript: loading scene number 1.
#include "controls/test_script.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/director.h"
#include "platform/scene/reflection.h"

namespace destruct {

// Queues a load of build number 1 through the scene director and publishes that call by name in
// the reflection table.
DESTRUCT_REGISTER_COMPONENT(TestScript);

namespace {
constexpr int kSecondScene = 1;
} // namespace

void TestScript::NextLevel() {
    SceneDirector::instance().requestLoad(kSecondScene);
}

// The bool exists only so that static initialisation runs the lambda.
const bool kConsole = [] {
    Reflection::type(TestScript::kTypeName).methods["NextLevel"] = bindMethod(&TestScript::NextLevel);
    return true;
}();

} // namespace destruct
