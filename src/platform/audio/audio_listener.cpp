// AudioListener registration with the scene's mixer, and the console's `audio` owner.
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_mixer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"

namespace destruct {

float AudioListener::volume = 1;

void AudioListener::onEnable() {
    scene()->system<AudioMixer>().addListener(*this);
}

void AudioListener::onDisable() {
    if (AudioMixer* m = scene() ? scene()->findSystem<AudioMixer>() : nullptr) m->removeListener(*this);
}

DESTRUCT_REGISTER_COMPONENT(AudioListener);

namespace {

// `get audio.volume` / `set audio.volume 0.5`: the master volume, with or without a listener around.
const bool kConsole = [] {
    Reflection::owner("audio", AudioListener::kTypeName, []() -> Component* {
        Scene* s = Scene::current();
        AudioMixer* m = s ? s->findSystem<AudioMixer>() : nullptr;
        return m ? m->listener() : nullptr;
    });
    Reflection::type(AudioListener::kTypeName).classFields["volume"] = bindClassField(&AudioListener::volume);
    return true;
}();

} // namespace

} // namespace destruct
