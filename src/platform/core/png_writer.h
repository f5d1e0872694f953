// Writing RGB images as PNG files (our own deflate: fixed Huffman codes over LZ77 matches).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace destruct {

/// PNG bytes of an 8-bit RGB image given as rows from the top down (width * height * 3 bytes).
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb);
/// Writes the PNG to `path`; false with `error` naming the file when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);

/// zlib stream (RFC 1950) of `data`, for the PNG's image data.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data);
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

} // namespace destruct
