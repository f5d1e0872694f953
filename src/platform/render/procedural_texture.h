// Procedural surface textures (stone, brick, wood, concrete, grass, grid), tileable and deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace destruct {

/// RGBA, 8 bits a channel, rows from the bottom up.
struct TextureImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

/// Texture names a material's `mainTexture` may use.
const std::vector<std::string>& proceduralTextureNames();
/// Fills `out` with the named texture at size x size texels (a power of two); false for unknown names.
/// The pattern repeats seamlessly and never draws on the game's random generator.
bool makeProceduralTexture(const std::string& name, int size, TextureImage& out);

} // namespace destruct
