// Test helper: reads back the PNGs the game writes (8-bit RGB, stored or fixed-code deflate blocks).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace destruct::test {

// Turns PNG bytes back into pixels that a test can compare. decodePng walks the chunks, joins the
// IDAT data, has inflate unpack it through the bit reader and then undoes the filter of each row.
// The ok flag is set as the last step, so an early return leaves it false even when width and
// height are already filled in.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; ///< rows from the top down
    bool ok = false;
};

namespace png_detail {

// Keeps a pointer to the bytes, so the vector must outlive the reader. A pointer, unlike a
// reference, also lets inflate assign a new reader over the old one.
class Bits {
  public:
    Bits(const std::vector<uint8_t>& d, size_t start) : d_(&d), pos_(start * 8) {}
    uint32_t get(int n) { // least significant bit first
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint32_t(bit()) << i;
        return v;
    }
    uint32_t bit() {
        // Past the end the reader yields zeros and bad_ stays set, so a caller may read several
        // bits and test once.
        if (pos_ / 8 >= d_->size()) return bad_ = true, 0;
        uint32_t b = ((*d_)[pos_ / 8] >> (pos_ % 8)) & 1;
        ++pos_;
        return b;
    }
    // Rounds up to a whole byte: bit 19 becomes 24, while 24 stays 24.
    void align() { pos_ = (pos_ + 7) / 8 * 8; }
    size_t byte() const { return pos_ / 8; }
    bool bad() const { return bad_; }

  private:
    const std::vector<uint8_t>* d_;
    size_t pos_;
    bool bad_ = false;
};

// Huffman codes arrive with their highest bit first, the reverse of get(), so bits are shifted in
// from the right. Codes of 7, 8 and 9 bits fill separate ranges, which is how the value tells
// whether another bit is needed.
inline int fixedSymbol(Bits& b) {
    uint32_t c = 0;
    for (int i = 0; i < 7; ++i)
        c = (c << 1) | b.bit();
    if (c <= 23) return int(256 + c);
    c = (c << 1) | b.bit();
    if (c >= 0x30 && c <= 0xBF) return int(c - 0x30);
    if (c >= 0xC0 && c <= 0xC7) return int(280 + c - 0xC0);
    c = (c << 1) | b.bit();
    // Nine-bit codes start at 0x190, which stands for 144, and end at 0x1FF for 255.
    return int(144 + c - 0x190);
}

inline bool inflate(const std::vector<uint8_t>& z, std::vector<uint8_t>& out) {
    // Base lengths for symbols 257 to 285; le holds the extra bits to add. db and de do the same
    // for distance codes 0 to 29.
    static const int lb[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int le[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int db[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int de[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    if (z.size() < 6 || (z[0] & 0x0f) != 8) return false;
    Bits b(z, 2);
    for (bool last = false; !last;) {
        last = b.get(1);
        uint32_t type = b.get(2);
        if (type == 0) {
            b.align();
            size_t at = b.byte();
            if (at + 4 > z.size()) return false;
            size_t len = z[at] | (z[at + 1] << 8);
            out.insert(out.end(), z.begin() + long(at + 4), z.begin() + long(at + 4 + len));
            b = Bits(z, at + 4 + len);
        } else if (type == 1) {
            for (;;) {
                int s = fixedSymbol(b);
                // Seven zeros are the end-of-block code, so running out of data must be caught
                // before the symbol is used. Symbols above 285 have no table entry.
                if (b.bad() || s > 285) return false;
                if (s < 256)
                    out.push_back(uint8_t(s));
                else if (s == 256)
                    break;
                else {
                    int len = lb[s - 257] + int(b.get(le[s - 257]));
                    uint32_t dc = 0;
                    for (int i = 0; i < 5; ++i)
                        dc = (dc << 1) | b.bit();
                    if (dc > 29) return false;
                    size_t dist = size_t(db[dc]) + b.get(de[dc]);
                    if (dist > out.size()) return false;
                    // Goes byte by byte because the source may run into bytes just written:
                    // distance 1 and length 4 repeat the last byte four times.
                    for (int i = 0; i < len; ++i)
                        out.push_back(out[out.size() - dist]);
                }
            }
        } else {
            return false; // dynamic codes: not what the game writes
        }
    }
    return !b.bad();
}

inline uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

} // namespace png_detail

inline DecodedImage decodePng(const std::vector<uint8_t>& d) {
    using namespace png_detail;
    DecodedImage img;
    if (d.size() < 8 || d[1] != 'P' || d[2] != 'N' || d[3] != 'G') return img;
    std::vector<uint8_t> idat;
    for (size_t at = 8; at + 8 <= d.size();) {
        size_t len = be32(d, at);
        std::string type(d.begin() + long(at + 4), d.begin() + long(at + 8));
        if (at + 12 + len > d.size()) return img;
        if (type == "IHDR") {
            img.width = int(be32(d, at + 8));
            img.height = int(be32(d, at + 12));
            if (d[at + 16] != 8 || d[at + 17] != 2) return img;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), d.begin() + long(at + 8), d.begin() + long(at + 8 + len));
        }
        // The 12 bytes are the length, the type and the checksum around the data.
        at += 12 + len;
    }
    std::vector<uint8_t> raw;
    // Each row has a filter byte in front, hence stride + 1: a 4 x 2 picture has stride 12 and
    // unpacks to 26 bytes.
    size_t stride = size_t(img.width) * 3;
    if (!inflate(idat, raw) || raw.size() != (stride + 1) * size_t(img.height)) return img;
    img.rgb.resize(stride * size_t(img.height));
    for (int y = 0; y < img.height; ++y) {
        int type = raw[size_t(y) * (stride + 1)];
        const uint8_t* in = &raw[size_t(y) * (stride + 1) + 1];
        uint8_t* row = &img.rgb[size_t(y) * stride];
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            // Left, above and above-left bytes of the same colour, zero outside the picture. They
            // are read from finished output, so rows must go top down and bytes left to right.
            int a = x >= 3 ? row[x - 3] : 0, b = up ? up[x] : 0, c = up && x >= 3 ? up[x - 3] : 0;
            int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // The neighbour nearest to p wins, ties going to a, then b: a = 10, b = 20, c = 12
            // give p = 18 and pick 20.
            int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth;
            // The sum wraps at 256 as the filter expects: 250 + 10 gives 4.
            row[x] = uint8_t(in[x] + pred);
        }
    }
    img.ok = true;
    return img;
}

inline DecodedImage readPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes);
}

} // namespace destruct::test
