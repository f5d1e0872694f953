// Runs the game: loads content, opens the preference store, builds the first scene, runs the loop.
#pragma once

#include "app/options.h"

namespace destruct {

/// Returns the process exit status.
int runApp(const Options& options);

} // namespace destruct
