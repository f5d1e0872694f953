// PNG output through libpng's simplified API (its default compression: smaller files than a plain deflate).
#include "platform/core/png_writer.h"

#include <png.h>

#include <fstream>

namespace destruct {

namespace {
bool sizeMatches(int width, int height, const std::vector<uint8_t>& rgb) {
    // The signs are tested first because a negative int would turn into a huge size_t, and the
    // product is taken in size_t so it cannot overflow int. A 4 x 2 image needs 24 bytes.
    return width > 0 && height > 0 && rgb.size() == size_t(width) * size_t(height) * 3;
}
} // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    if (!sizeMatches(width, height, rgb)) return {};
    // libpng requires the structure to be zeroed and its version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    // The second call stores the number of bytes really written in size, so the buffer is cut to
    // that.
    bytes.resize(size);
    return bytes;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
    // encodePng returns the same empty result for a bad size, so testing here lets the error tell
    // the two failures apart.
    if (!sizeMatches(width, height, rgb))
        return error = path + ": image size does not match its pixels", false;
    std::vector<uint8_t> bytes = encodePng(width, height, rgb);
    if (bytes.empty()) return error = path + ": the image could not be encoded", false;
    std::ofstream out(path, std::ios::binary);
    // A file that did not open also fails this write, so one check covers both.
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())))
        return error = "cannot write " + path, false;
    return true;
}

} // namespace destruct
