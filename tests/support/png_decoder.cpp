// PNG bytes back to pixels for the tests' picture checks.
#include "support/png_decoder.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace destruct::test {

// Reads PNG bytes into packed 8-bit RGB through libpng's two-step simplified reader: begin parses
// the header, finish fills the pixels. A file that can't be opened yields no bytes and takes the
// same early return as bad data, so ok stays false.
DecodedImage decodePng(const std::vector<uint8_t>& bytes) {
    DecodedImage img;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return img;
    // Set before the buffer is sized: PNG_IMAGE_SIZE depends on the format, here three bytes a
    // pixel.
    image.format = PNG_FORMAT_RGB;
    img.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, img.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        img.rgb.clear();
        return img;
    }
    img.width = int(image.width);
    img.height = int(image.height);
    img.ok = true;
    return img;
}

DecodedImage readPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes);
}

} // namespace destruct::test
