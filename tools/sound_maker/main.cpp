// sound_maker: synthesises every sound of the game from seeded noise and envelopes into WAV files.
//   sound_maker [ASSETS_DIR]   (default: the game's assets/; files go to ASSETS_DIR/sounds/NAME.wav)
#include "effects.h"
#include "explosions.h"
#include "music.h"
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>

namespace sound {
namespace {

// Runs a fixed table of recipes in order: each one synthesises a mono buffer with its own name as
// the seed, which is then turned into 16-bit samples and written as a WAV under the sounds folder.
// The name also gives the path, so renaming an entry moves the file and changes its noise. The
// first failure ends the run with exit code 1, leaving earlier files in place; too many arguments
// give 2.
struct Recipe {
    const char* name; ///< clip name, also the seed: each sound keeps its numbers when others change
    std::function<Buffer(const std::string&)> make;
};

// Length in seconds, then weight. Weight 0.5 makes makeBlast's thump fall from 120 - 20 = 100 Hz
// towards 32 - 3 = 29 Hz.
const BlastSize kSmall{1.6, 0.0}, kMedium{2.6, 0.5}, kLarge{4.0, 1.0};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> list = {
        {"explosions/small", [](const std::string& s) { return makeBlast(kSmall, s); }},
        {"explosions/medium", [](const std::string& s) { return makeBlast(kMedium, s); }},
        {"explosions/large", [](const std::string& s) { return makeBlast(kLarge, s); }},
        {"explosions/pack2_small", [](const std::string& s) { return makeCrackleBlast(kSmall, s); }},
        {"explosions/pack2_medium", [](const std::string& s) { return makeCrackleBlast(kMedium, s); }},
        {"explosions/pack2_large", [](const std::string& s) { return makeCrackleBlast(kLarge, s); }},
        {"impacts/wood", makeWoodImpact},
        {"impacts/stone", makeStoneImpact},
        {"impacts/glass", makeGlassImpact},
        {"weapons/launch", makeLaunch},
        {"weapons/drop", makeDrop},
        {"tornado/wind", makeWind},
        {"music/loop", makeMusicLoop},
    };
    return list;
}

destruct::WavData toPcm(const Buffer& b) {
    destruct::WavData wav;
    wav.sampleRate = kRate;
    wav.channels = 1;
    wav.samples.reserve(b.size());
    // Clamping keeps the product inside int16_t, since an overshooting sample would not fit the
    // cast. 0.5 becomes 16383.5 and rounds to 16384; -1 becomes -32767, so -32768 is never
    // produced.
    for (float s : b)
        wav.samples.push_back(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    return wav;
}

bool writeSound(const Recipe& r, const std::filesystem::path& dir, size_t& bytes) {
    std::filesystem::path file = dir / (std::string(r.name) + ".wav");
    std::error_code ec;
    // Names contain a slash, so each group needs its own subfolder; one that already exists is not
    // an error.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        std::cerr << file.parent_path().string() << ": " << ec.message() << "\n";
        return false;
    }
    destruct::WavData wav = toPcm(r.make(r.name));
    std::string error;
    if (!destruct::writeWavFile(file.string(), wav, error)) {
        std::cerr << error << "\n";
        return false;
    }
    // Computed from two bytes per mono sample, not read back from disk, and added to the total
    // only after a successful write.
    size_t size = 44 + 2 * wav.samples.size();
    bytes += size;
    std::cout << r.name << ": " << double(wav.samples.size()) / kRate << " s, " << size / 1024 << " KiB\n";
    return true;
}

} // namespace
} // namespace sound

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: sound_maker [ASSETS_DIR]\n";
        return 2;
    }
    std::filesystem::path dir =
        std::filesystem::path(argc == 2 ? argv[1] : DESTRUCT_DEFAULT_ASSETS) / "sounds";
    size_t bytes = 0;
    for (const auto& r : sound::recipes())
        if (!sound::writeSound(r, dir, bytes)) return 1;
    std::cout << "total " << bytes / 1024 << " KiB in " << dir.string() << "\n";
    return 0;
}
