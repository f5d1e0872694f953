// The windowed run: the frame loop with the real clock, or a screenshot after a number of frames.
#pragma once

#include "app/options.h"

#include <string>

namespace destruct {

class SceneDirector;

/// Opens the window and runs the director's scene in it until the player closes it, or, with
/// `--screenshot`, for `--frames` frames before writing the last one as a PNG. Returns the exit status.
int runWindow(SceneDirector& director, const Options& options, const std::string& assetsDir);

} // namespace destruct
