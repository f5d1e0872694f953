// The weapon cards' pictures as drawn: a plain backdrop, and a subject that fills a fair share of it.
#pragma once

#include <string>
#include <vector>

namespace destruct {

/// How much of a picture its subject takes: the pixels unlike the backdrop (the colour its four corners
/// share), as the larger side of their bounding box and as a share of all pixels.
struct PictureFill {
    bool plainBackdrop = false;
    float span = 0;  ///< 0..1 of the picture's side
    float share = 0; ///< 0..1 of its pixels
};

/// The fill of an RGB picture given as rows from the top (width * height * 3 bytes).
PictureFill measureFill(int width, int height, const unsigned char* rgb);

/// Problems with the pictures the loaded weapon catalogue names under `assetsDir`, each naming the
/// catalogue's field; a missing picture is left to the catalogue's own check.
std::vector<std::string> checkWeaponPictures(const std::string& assetsDir);

} // namespace destruct
