// Fuzz targets over the engine's loaders and the console: templates, meshes, sounds, preference values
// and console lines run in an empty scene.
#include "fuzz/fuzz_targets.h"

#include "game/content.h"
#include "platform/audio/wav_file.h"
#include "platform/core/log.h"
#include "platform/core/mesh_data.h"
#include "platform/scene/console.h"
#include "platform/scene/director.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "settings/stored_settings.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace destruct::fuzz {
namespace {

// The engine's loaders take their text whole.
std::string textCopy(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void templates(const uint8_t* data, size_t size) {
    // A library local to the call, so no template carries over to the next input.
    TemplateLibrary local;
    local.loadText("fuzz/template", textCopy(data, size), "fuzz.json");
}

void meshes(const uint8_t* data, size_t size) {
    MeshLibrary::global().loadText(textCopy(data, size), "fuzz.json", "fuzz/mesh");
    if (auto mesh = MeshLibrary::global().find("fuzz/mesh")) {
        Vec3 lo, hi;
        mesh->bounds(lo, hi);
        mesh->volume();
    }
}

void sounds(const uint8_t* data, size_t size) {
    WavData wav;
    std::string error;
    // Success must give whole sample frames, failure a message: with two channels 6 samples pass
    // and 5 abort.
    if (parseWav(std::vector<uint8_t>(data, data + size), wav, error))
        require(!wav.samples.empty() && wav.samples.size() % size_t(wav.channels) == 0);
    else
        require(!error.empty());
}

void prefValues(const uint8_t* data, size_t size) {
    auto store = PrefStore::inMemory();
    std::string text = textCopy(data, size);
    // The first NUL parts key from value; without one the whole input is the key and the value is
    // empty.
    size_t cut = text.find('\0');
    std::string key = text.substr(0, cut);
    std::string value = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    store->setString(key, value);
    require(store->getString(key) == value && store->kind(key) == PrefStore::Kind::String);
    float f = 0;
    // The value's first bytes double as a float's bits. A value shorter than four bytes leaves the
    // rest zero, and nothing is read past its end.
    std::memcpy(&f, value.data(), std::min(sizeof f, value.size()));
    store->setFloat(key, f);
    float back = store->getFloat(key);
    // NaN equals nothing, itself included, so it only has to come back as some NaN. Anything else
    // must match bit for bit, which also tells -0 from 0.
    require(std::isnan(f) ? std::isnan(back) : std::bit_cast<uint32_t>(back) == std::bit_cast<uint32_t>(f));
    // Whatever a store holds, loading makes of it a value the setting's control offers.
    for (const StoredSetting& s : storedSettings()) {
        float v = sanitizedValue(s, f, false);
        // Three results pass: a value in range, the setting's fallback, or zero where the setting
        // stops at zero.
        require((v >= s.lo && v <= s.hi) || v == s.fallback || (v == 0 && s.atZero == AtZero::Stops));
    }
}

// Commands that only spend time: a script of them is a slow script, not a fault.
bool spendsTime(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    const std::string& w = words[0];
    if (w == "wait" || w == "realwait") return true;
    // "frames 3" runs, while "frames 4", "frames 10" and a bare "frames" are skipped.
    return w == "frames" && !(words.size() == 2 && words[1].size() == 1 && words[1][0] <= '3');
}

void consoleLines(const uint8_t* data, size_t size) {
    // Content loads once per process, on the first input; load errors are printed and do not stop
    // the run.
    static const bool loaded = [] {
        log::setQuiet(true);
        for (const std::string& e : loadContent(DESTRUCT_DEFAULT_ASSETS))
            std::fprintf(stderr, "%s\n", e.c_str());
        return true;
    }();
    (void)loaded;
    SceneDirector& director = SceneDirector::instance();
    director.setFrameDelta(1.0 / 60.0);
    // Each input starts from the empty scene, so a finding does not hang on entities left by
    // earlier ones.
    director.load("empty");
    std::ostringstream out;
    {
        // The inner block destroys the console before the scene is loaded again below.
        Console console(director, out);
        std::istringstream in(textCopy(data, size));
        std::string line;
        while (std::getline(in, line))
            if (!spendsTime(splitConsoleWords(line))) console.runLine(line);
    }
    // Lines may have stored preferences; clearing them keeps one input from changing the next.
    PrefStore::current().clear();
    director.load("empty");
}

// Registration happens as this constant is initialised. Each call returns true, so the && chain
// reaches the last target.
const bool kRegistered = registerFuzzTarget("templates", templates) && registerFuzzTarget("meshes", meshes) &&
                         registerFuzzTarget("sounds", sounds) && registerFuzzTarget("prefs", prefValues) &&
                         registerFuzzTarget("console", consoleLines);

} // namespace
} // namespace destruct::fuzz
