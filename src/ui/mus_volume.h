// MusVolume: keeps a music source at the settings record's music volume.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

class AudioSource;

class MusVolume : public Component {
    DESTRUCT_COMPONENT(MusVolume)
  public:
    Ref<AudioSource> AS; ///< the source; the one on this entity when not set

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void start() override { vol(); }
    /// Applies the music volume.
    void vol();
};

} // namespace destruct
