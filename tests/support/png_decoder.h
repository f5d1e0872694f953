// Test helper: reads back the PNGs the game writes, as 8-bit RGB (libpng's simplified reader).
#pragma once

#include <cstdint>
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

DecodedImage decodePng(const std::vector<uint8_t>& bytes);
DecodedImage readPngFile(const std::string& path);

} // namespace destruct::test
