// Writing RGB images as PNG files, with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace destruct {

/// PNG bytes of an 8-bit RGB image given as rows from the top down (width * height * 3 bytes); empty when
/// the size does not match the pixels.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb);
/// Writes the PNG to `path`; false with `error` naming the file when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);

} // namespace destruct
