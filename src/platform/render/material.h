// Material: a named surface look (colour, procedural texture, opaque, glass or sky) shared by renderers.
#pragma once

#include "platform/core/math.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace destruct {

/// How a material is drawn: opaque and lit, glass (lit, blended, drawn back to front), or a sky box.
enum class MaterialKind { Opaque, Glass, Sky };

const char* materialKindName(MaterialKind kind);
/// "opaque", "glass" or "sky"; false for anything else.
bool parseMaterialKind(const std::string& text, MaterialKind& out);

/// A surface look. Renderers share one through a shared_ptr; editing it changes every user.
class Material {
  public:
    Material() = default;
    explicit Material(std::string name_, Color color_ = {}, std::string mainTexture_ = {},
                      MaterialKind kind_ = MaterialKind::Opaque)
        : name(std::move(name_)), color(color_), mainTexture(std::move(mainTexture_)), kind(kind_) {}

    std::string name;
    Color color;             ///< tint (sky: zenith colour); alpha is the glass opacity
    std::string mainTexture; ///< procedural texture name ("stone", "brick", ...); "" is plain
    MaterialKind kind = MaterialKind::Opaque;
    Color horizonColor{0.78f, 0.85f, 0.93f, 1}; ///< sky only: colour at the horizon
    float tiling = 1;                           ///< texture repeats per metre
    float smoothness = 0.2f;                    ///< 0 matte .. 1 mirror-like highlight

    bool isTransparent() const { return kind == MaterialKind::Glass; }
};

/// Reads {"name","color":[r,g,b,a],"mainTexture","kind",...}; returns an error naming the field, or "".
std::string materialFromJson(const nlohmann::json& j, Material& out);

} // namespace destruct
