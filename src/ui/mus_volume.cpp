// MusVolume: the music source follows the music volume.
#include "ui/mus_volume.h"

#include "platform/audio/audio_source.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "settings/scenesettings.h"

namespace destruct {

// Copies the music volume onto an audio source at the start and whenever vol() is called.
DESTRUCT_REGISTER_COMPONENT(MusVolume);

void MusVolume::visitFields(FieldVisitor& v) {
    v.field("AS", AS);
}

void MusVolume::awake() {
    // Must precede start(), whose vol() call does nothing without a source.
    if (!AS) AS.reset(entity().get<AudioSource>());
}

void MusVolume::vol() {
    if (AudioSource* source = AS.get()) source->volume = scenesettings::MscV;
}

} // namespace destruct
