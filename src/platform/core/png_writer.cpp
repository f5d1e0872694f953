// PNG chunks, row filters and a small deflate encoder with fixed Huffman codes.
#include "platform/core/png_writer.h"

#include <array>
#include <cstdlib>
#include <fstream>

namespace destruct {

namespace {

// Turns rows of RGB bytes into a complete PNG. writePng checks the size and calls encodePng, which
// filters the rows, compresses them with zlibCompress and wraps the result in chunks carrying a
// length and a checksum. Compression finds repeats through hash chains in deflateFixed and sends
// literals and matches through a BitWriter, which must be flushed at the end. The bit and byte
// orders are fixed by the formats: deflate packs from the low bit up, while the lengths and
// checksums around it go high byte first.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// How many extra bits follow each length code; their value is added to the base at the same index.
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Gathers bits in acc_ from the lowest position up and appends each full byte to the caller's
// vector, which must outlive the writer. A last partial byte reaches the vector only through
// flush.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    /// Least significant bit first, as deflate packs values.
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    /// Huffman codes go most significant bit first.
    void code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1);
    }
    // Fills the unused high bits of the last byte with zeros. On a byte boundary it adds nothing.
    void flush() {
        if (used_) out_.push_back(acc_);
        acc_ = 0;
        used_ = 0;
    }

  private:
    void bit(uint32_t b) {
        acc_ |= uint8_t(b << used_);
        if (++used_ == 8) flush();
    }
    std::vector<uint8_t>& out_;
    uint8_t acc_ = 0;
    int used_ = 0;
};

// Writes a symbol in deflate's fixed code: 0-255 are bytes, 256 ends the block and higher values
// are match lengths. Byte 65 becomes 0x71 in 8 bits.
void literal(BitWriter& w, int v) {
    if (v < 144)
        w.code(uint32_t(0x30 + v), 8);
    else if (v < 256)
        w.code(uint32_t(0x190 + v - 144), 9);
    else if (v < 280)
        w.code(uint32_t(v - 256), 7);
    else
        w.code(uint32_t(0xC0 + v - 280), 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768; anything smaller would run the scans
// off the front of the tables. Length 20 takes base 19, so symbol 269 and the value 1 in 2 bits;
// distance 100 takes base 97, so code 13 and the value 3 in 5 bits.
void match(BitWriter& w, int length, int distance) {
    int li = 28;
    while (kLengthBase[li] > length)
        --li;
    literal(w, 257 + li);
    w.bits(uint32_t(length - kLengthBase[li]), kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance)
        --di;
    w.code(uint32_t(di), 5);
    w.bits(uint32_t(distance - kDistBase[di]), kDistExtra[di]);
}

void deflateFixed(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    constexpr int kWindow = 32768, kMaxMatch = 258, kHashBits = 15, kChain = 24;
    BitWriter w(out);
    w.bits(1, 1); // the last block
    w.bits(1, 2); // fixed codes
    // head holds the newest position for each hash and prev links a position to the one before it
    // with the same hash; -1 ends the chain.
    std::vector<int> head(1 << kHashBits, -1), prev(in.size(), -1);
    // Reads three bytes, so i + 2 must be inside the input. Different bytes may share a hash,
    // which is harmless because candidates are compared byte by byte.
    auto hashAt = [&](size_t i) {
        return ((uint32_t(in[i]) << 10) ^ (uint32_t(in[i + 1]) << 5) ^ in[i + 2]) & ((1u << kHashBits) - 1);
    };
    auto insert = [&](size_t i) {
        if (i + 2 >= in.size()) return;
        uint32_t h = hashAt(i);
        prev[i] = head[h];
        head[h] = int(i);
    };
    size_t i = 0;
    while (i < in.size()) {
        int bestLen = 0, bestDist = 0;
        if (i + 2 < in.size()) {
            int limit = int(std::min<size_t>(kMaxMatch, in.size() - i));
            int cand = head[hashAt(i)];
            // The chain runs from newest to oldest, so once one candidate is outside the window
            // the rest are too. The step limit trades some compression for bounded time.
            for (int steps = 0; cand >= 0 && int(i) - cand <= kWindow && steps < kChain; ++steps) {
                int len = 0;
                // The candidate may overlap the bytes being matched, as deflate allows: "aaaa"
                // becomes one literal and a match of length 3 at distance 1.
                while (len < limit && in[size_t(cand + len)] == in[i + size_t(len)])
                    ++len;
                // A tie keeps the earlier find, which is nearer and needs no more distance bits.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = int(i) - cand;
                    if (len == limit) break;
                }
                cand = prev[size_t(cand)];
            }
        }
        // Three bytes is the shortest length the tables can express.
        if (bestLen >= 3) {
            match(w, bestLen, bestDist);
            // Positions inside the match are entered too, so that later matches can start there.
            // Entering them only after the search keeps a position from finding itself.
            for (int k = 0; k < bestLen; ++k)
                insert(i + size_t(k));
            i += size_t(bestLen);
        } else {
            literal(w, in[i]);
            insert(i);
            ++i;
        }
    }
    // The decoder stops only at this symbol, so it is written for empty input too.
    literal(w, 256);
    w.flush();
}

uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t c : data) {
        // Reducing after every byte keeps both sums far from overflow. b adds up the successive
        // values of a, which makes the checksum depend on byte order.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // Taken after the length, because the checksum covers the type and data but not the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(&out[start], out.size() - start));
}

// Picks the neighbour closest to a + b - c. For 10, 20 and 12 the estimate is 18, so b wins. Ties
// must go to a, then b, since the decoder repeats the same choice.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/// Each row gets the filter whose output has the smallest sum of magnitudes (the usual heuristic).
std::vector<uint8_t> filterRows(int width, int height, const std::vector<uint8_t>& rgb) {
    size_t stride = size_t(width) * 3;
    std::vector<uint8_t> out;
    out.reserve((stride + 1) * size_t(height));
    // The row of zeros stands in for the row above the first one.
    std::vector<uint8_t> zero(stride, 0), best, trial(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &rgb[size_t(y) * stride];
        const uint8_t* up = y > 0 ? &rgb[size_t(y - 1) * stride] : zero.data();
        long bestScore = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            long score = 0;
            for (size_t x = 0; x < stride; ++x) {
                // Three bytes back is the same colour channel of the pixel to the left.
                // Predictions use the unfiltered bytes, which the decoder has already restored by
                // then.
                int a = x >= 3 ? row[x - 3] : 0, b = up[x], c = x >= 3 ? up[x - 3] : 0;
                int pred = type == 0   ? 0
                           : type == 1 ? a
                           : type == 2 ? b
                           : type == 3 ? (a + b) / 2
                                       : paeth(a, b, c);
                // The difference wraps modulo 256, and the decoder's addition wraps back: 5 - 250
                // is stored as 11.
                trial[x] = uint8_t(row[x] - pred);
                // Read as signed, so 255 counts as a small step of -1 rather than a large one.
                score += std::abs(int(int8_t(trial[x])));
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                best = trial;
            }
        }
        out.push_back(uint8_t(bestType));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

} // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // Built once, on the first call: each entry is the effect of one byte value, so the loop below
    // handles a byte per lookup instead of a bit.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets a caller pass an earlier result as crc to continue over the
    // next piece of data.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {0x78, 0x01};
    deflateFixed(data, out);
    // The checksum is of the uncompressed data and must follow the compressed block.
    put32(out, adler32(data));
    return out;
}

// Does not check that rgb holds width * height * 3 bytes; writePng does so before calling, and a
// direct caller must do the same.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlibCompress(filterRows(width, height, rgb)));
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
    // Widening to size_t before multiplying avoids int overflow for large images.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3)
        return error = path + ": image size does not match its pixels", false;
    std::vector<uint8_t> bytes = encodePng(width, height, rgb);
    // Binary mode stops Windows from expanding newline bytes in the image. If the file fails to
    // open, the write below fails too, so one test reports both.
    std::ofstream out(path, std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())))
        return error = "cannot write " + path, false;
    return true;
}

} // namespace destruct
