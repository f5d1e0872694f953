// The OpenGL 3.3 back end: draws frame packets (shadows, sky, fog, glass, screen effects) into the window.
#pragma once

#include "platform/render/render_backend.h"

#include <memory>
#include <string>

namespace destruct::gl {

/// Made in the current GL context (the window's), shaders read from `shaderDir`; null with `error` when
/// the shaders do not build. Must be destroyed while that context is current.
std::unique_ptr<RenderBackend> makeGlBackend(const std::string& shaderDir, std::string& error);

} // namespace destruct::gl
