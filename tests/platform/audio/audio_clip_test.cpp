// WAV decoding into clips, the errors that name the bad file, and the clip library.
#include "platform/audio/audio_clip.h"
#include "platform/audio/wav_file.h"
#include "support/run_game.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Writes the lowest bytes of the value, least significant first, as WAV stores its numbers:
// le(1000, 2) gives E8 03. Higher bytes are dropped.
std::string le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// The size field counts the body alone, while an odd body is followed by a pad byte that it leaves
// out: "abc" has size 3 but takes 12 bytes with its header and padding.
std::string chunk(const std::string& id, const std::string& body) {
    std::string c = id + le(uint32_t(body.size()), 4) + body;
    if (body.size() % 2) c += '\0';
    return c;
}

// The 16-byte PCM header. Byte rate and frame size are derived from the other fields: mono 16-bit
// at 22050 gives 44100 bytes a second and 2 bytes a frame.
std::string fmtBody(int format, int channels, int rate, int bits) {
    return le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
           le(channels * bits / 8, 2) + le(bits, 2);
}

// The outer size covers the "WAVE" word, hence the 4, and all chunks, but not the 8 bytes before
// it.
std::string riff(const std::string& chunks) {
    return "RIFF" + le(uint32_t(4 + chunks.size()), 4) + "WAVE" + chunks;
}

std::string writeBytes(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The name may contain a folder, as in "explosions/small.wav", and opening a file does not
    // create one.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed before the path is handed back
    // to be read.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A round trip through the writer and the loader. The left channel rises by one each frame and the
// right stays at -16384, so swapped channels or shifted frames would show; 4000 frames at 8000 a
// second last half a second.
TEST(AudioClip, WrittenFileLoadsBackWithItsLength) {
    std::string path = makeTempDir() + "/tone.wav";
    WavData wav;
    wav.sampleRate = 8000;
    wav.channels = 2;
    for (int i = 0; i < 4000; ++i)
        wav.samples.insert(wav.samples.end(), {int16_t(i), int16_t(-16384)});
    std::string error;
    ASSERT_TRUE(writeWavFile(path, wav, error)) << error;

    auto clip = AudioClip::loadWav(path, "tone", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->sampleRate(), 8000);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 4000);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // Samples are scaled by 1/32768, which makes the right channel's -16384 exactly -0.5.
    EXPECT_FLOAT_EQ(clip->sample(3999, 0), 3999 / 32768.0f);
    EXPECT_FLOAT_EQ(clip->sample(3999, 1), -0.5f);
}

TEST(AudioClip, ReadsPastForeignChunksAndExtensibleFormat) {
    // An odd-sized chunk before fmt must be skipped with its pad byte; the extensible header names
    // PCM in its sub-format; the data's trailing half frame is dropped.
    std::string ext =
        fmtBody(0xFFFE, 1, 11025, 16) + le(22, 2) + le(16, 2) + le(4, 4) + le(1, 2) + std::string(14, '\x10');
    // Five bytes: two whole 16-bit frames and one stray byte. The odd size also makes chunk() add
    // padding, which must not be taken for the other half of a third frame.
    std::string data = le(1000, 2) + le(uint16_t(-1000), 2) + le(7, 1);
    std::string path = writeBytes(makeTempDir(), "odd.wav",
                                  riff(chunk("LIST", "abc") + chunk("fmt ", ext) + chunk("data", data)));
    std::string error;
    auto clip = AudioClip::loadWav(path, "odd", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 11025);
    ASSERT_EQ(clip->frames(), 2);
    EXPECT_FLOAT_EQ(clip->sample(1, 0), -1000 / 32768.0f);
    EXPECT_FLOAT_EQ(clip->sample(1, 1), -1000 / 32768.0f) << "a mono clip answers for both sides";
}

TEST(AudioClip, BadFilesAreErrorsNamingTheFile) {
    const std::string pcm = fmtBody(1, 1, 22050, 16);
    // Eight zero bytes, four silent frames, so that in the cases using it the format is the only
    // thing wrong.
    const std::string samples = chunk("data", std::string(8, '\0'));
    // Each case breaks one thing and names the words its error must contain. The truncated case
    // writes its data header by hand, claiming 1000 bytes with 2 present, because chunk() would
    // fill in the true size.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"text", "hello, not a sound at all", "not a RIFF/WAVE file"},
        {"8-bit", riff(chunk("fmt ", fmtBody(1, 1, 22050, 8)) + samples), "8-bit"},
        {"surround", riff(chunk("fmt ", fmtBody(1, 3, 22050, 16)) + samples), "3 channels"},
        {"float", riff(chunk("fmt ", fmtBody(3, 1, 22050, 32)) + samples), "not PCM"},
        {"no data", riff(chunk("fmt ", pcm)), "no data chunk"},
        {"no format", riff(samples), "no fmt chunk"},
        {"truncated", riff(chunk("fmt ", pcm) + "data" + le(1000, 4) + "ab"), "runs past the end"},
        {"zero length", riff(chunk("fmt ", pcm) + chunk("data", "")), "zero length"},
    };
    std::string dir = makeTempDir();
    for (const Case& c : cases) {
        std::string path = writeBytes(dir, std::string(c.what) + ".wav", c.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::loadWav(path, c.what, error)) << c.what;
        // The path has to appear next to the reason, so that someone loading a whole folder can
        // tell which file to mend.
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::loadWav(dir + "/missing.wav", "missing", error));
    EXPECT_EQ(error, dir + "/missing.wav: cannot open");
}

// One bad file is reported without keeping the good one out. A clip's name is its path below the
// loaded folder, without the extension.
TEST(AudioClipLibrary, NamesClipsByPathAndReportsBadFiles) {
    std::string dir = makeTempDir();
    writeBytes(dir, "explosions/small.wav",
               riff(chunk("fmt ", fmtBody(1, 1, 100, 16)) + chunk("data", "abcd")));
    // Has the right first word and then ends, so the loader must cope with a file shorter than the
    // header.
    std::string bad = writeBytes(dir, "broken.wav", "RIFF");
    // Must yield neither a clip nor an error: files that are not sounds are passed over.
    writeBytes(dir, "readme.txt", "not a sound");

    AudioClipLibrary library;
    auto errors = library.loadDirectory(dir);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(bad), std::string::npos) << errors[0];
    EXPECT_EQ(library.names(), std::vector<std::string>{"explosions/small"});
    auto clip = library.find("explosions/small");
    ASSERT_TRUE(clip);
    // Four bytes are two 16-bit frames, which at 100 a second last 0.02 s.
    EXPECT_FLOAT_EQ(clip->length(), 0.02f);
    EXPECT_FALSE(library.find("explosions/huge"));
    EXPECT_TRUE(library.loadDirectory(dir + "/nowhere").empty()) << "no sounds at all is fine";
}

} // namespace
} // namespace destruct::test
