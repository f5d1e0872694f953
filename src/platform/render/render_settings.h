// RenderSettings: a scene's sky box, fog and ambient light.
#pragma once

#include "platform/core/math.h"
#include "platform/render/material.h"

#include <memory>

namespace destruct {

struct RenderSettings {
    /// The sky material (kind sky: zenith `color`, `horizonColor`); null draws the built-in "Sky".
    std::shared_ptr<Material> skybox;
    bool fog = true;
    /// Fog colour; when `fogFromSky` is set the sky's horizon colour is used instead.
    Color fogColor{0.78f, 0.85f, 0.93f, 1};
    bool fogFromSky = true;
    float fogDensity = 0.0025f; ///< per metre, squared exponential fall-off
    float ambientIntensity = 1; ///< scales the sky-coloured ambient light
};

} // namespace destruct
