// WAV reading and writing, byte by byte so the result does not depend on the host's endianness.
#include "platform/audio/wav_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace destruct {

namespace {

// Turns a RIFF/WAVE byte image into 16-bit samples and back. parseWav() walks the chunks, has
// parseFormat() check the fmt chunk and notes where the data chunk lies; it decodes only after the
// walk, so the two may come in either order. readWavFile() loads the whole file first and puts the
// path before the parser's reason. writeWavFile() builds the full image in memory before opening
// the file, so a refused channel count leaves an existing file untouched.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Low byte first: the bytes 0x34 0x12 give 0x1234.
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
    // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 does not
    // fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}
// Copies exactly four characters without a terminator, so tag must have at least four.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

struct Format {
    bool seen = false;
    int channels = 0;
    int sampleRate = 0;
};

// The caller has already checked that size bytes are there to read. seen is set last, so it marks
// a chunk that passed every check.
bool parseFormat(const uint8_t* p, uint32_t size, Format& f, std::string& error) {
    if (size < 16) return error = "fmt chunk is too short", false;
    uint16_t tag = u16(p);
    // Extensible files carry the real format in the first two bytes of their sub-format GUID.
    if (tag == kFormatExtensible && size >= 26) tag = u16(p + 24);
    if (tag != kFormatPcm) return error = "not PCM (format " + std::to_string(tag) + ")", false;
    f.channels = u16(p + 2);
    f.sampleRate = int(u32(p + 4));
    int bits = u16(p + 14);
    if (f.channels != 1 && f.channels != 2)
        return error = std::to_string(f.channels) + " channels (mono or stereo only)", false;
    if (bits != 16) return error = std::to_string(bits) + "-bit samples (16-bit only)", false;
    // Rates of 2^31 and above come out of the cast negative, so they are refused here too.
    if (f.sampleRate <= 0) return error = "sample rate 0", false;
    f.seen = true;
    return true;
}

} // namespace

bool parseWav(const std::vector<uint8_t>& bytes, WavData& out, std::string& error) {
    const uint8_t* b = bytes.data();
    if (bytes.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return error = "not a RIFF/WAVE file", false;
    Format fmt;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
    while (at + 8 <= bytes.size()) {
        const uint8_t* id = b + at;
        uint32_t size = u32(b + at + 4);
        at += 8;
        // Comparing with the bytes that remain avoids a sum that could overflow; the loop
        // condition ensures that at is not past the end here.
        if (size > bytes.size() - at)
            return error = std::string(reinterpret_cast<const char*>(id), 4) +
                           " chunk runs past the end of the file",
                   false;
        if (std::memcmp(id, "fmt ", 4) == 0 && !parseFormat(b + at, size, fmt, error)) return false;
        if (std::memcmp(id, "data", 4) == 0) {
            data = b + at;
            dataSize = size;
        }
        // A 5-byte chunk moves at by 6. If the last chunk lacks its padding byte, at lands one
        // past the end and the loop simply finishes.
        at += size + (size & 1); // chunks are padded to an even length
    }
    if (!fmt.seen) return error = "no fmt chunk", false;
    if (!data) return error = "no data chunk", false;
    out.sampleRate = fmt.sampleRate;
    out.channels = fmt.channels;
    // A stereo frame takes 4 bytes, so 10 data bytes give 2 frames and the last 2 bytes are left
    // out.
    size_t frames = dataSize / (2u * fmt.channels); // a trailing partial frame is dropped
    if (frames == 0) return error = "no samples (a sound of zero length)", false;
    out.samples.resize(frames * fmt.channels);
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = int16_t(u16(data + 2 * i));
    return true;
}

bool readWavFile(const std::string& path, WavData& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = path + ": cannot open", false;
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!parseWav(bytes, out, why)) return error = path + ": " + why, false;
    return true;
}

bool writeWavFile(const std::string& path, const WavData& data, std::string& error) {
    if (data.channels != 1 && data.channels != 2) return error = path + ": mono or stereo only", false;
    uint32_t dataBytes = uint32_t(data.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 100 mono samples are 200 data bytes,
    // which gives 236 here and 244 in the file.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, uint16_t(data.channels));
    put32(out, uint32_t(data.sampleRate));
    // Bytes per second, then bytes per frame: 44100 and 2 for mono at 22050 Hz.
    put32(out, uint32_t(data.sampleRate * data.channels * 2));
    put16(out, uint16_t(data.channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : data.samples)
        put16(out, uint16_t(s));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return error = path + ": cannot write", false;
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) return error = path + ": write failed", false;
    return true;
}

} // namespace destruct
