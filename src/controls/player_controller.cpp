// PlayerController: the first-start hint's stored flag.
#include "controls/player_controller.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"

namespace destruct {

// Remembers across runs that the hint was finished: `TutorEnd` stores 1, and `awake` hides `tutor`
// when it reads that 1; otherwise `tutor` is left as it is.
DESTRUCT_REGISTER_COMPONENT(PlayerController);

void PlayerController::awake() {
    if (PrefStore::current().getInt(prefkey::kTut, 0) == 1 && tutor) tutor->setActive(false);
}

void PlayerController::TutorEnd() {
    PrefStore::current().setInt(prefkey::kTut, 1);
}

} // namespace destruct
