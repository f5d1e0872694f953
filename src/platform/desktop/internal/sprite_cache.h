// SpriteCache: the GL textures of the widget sprites, read from PNG files under the assets directory.
#pragma once

#include <string>
#include <unordered_map>

namespace destruct {

/// Sprite "icons/blocks/stone_cube" is the file dir/icons/blocks/stone_cube.png. Textures are made in the
/// current GL context on first use and deleted with the cache, which must go while that context exists.
class SpriteCache {
  public:
    explicit SpriteCache(std::string dir) : dir_(std::move(dir)) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// The sprite's GL texture name, or 0 when it has no readable file (the image then draws flat).
    unsigned texture(const std::string& sprite);

  private:
    std::string dir_;
    std::unordered_map<std::string, unsigned> textures_; // 0 remembers a missing file
};

} // namespace destruct
