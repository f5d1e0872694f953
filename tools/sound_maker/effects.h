// Short effect sounds: material impacts, weapon launch and drop, and the tornado's wind loop.
#pragma once

#include "dsp.h"

namespace sound {

Buffer makeWoodImpact(const std::string& seedName);
Buffer makeStoneImpact(const std::string& seedName);
Buffer makeGlassImpact(const std::string& seedName);
/// A rocket leaving the launcher: a pop and a rising whoosh.
Buffer makeLaunch(const std::string& seedName);
/// A bomb falling from the air: a falling whistle over rushing air.
Buffer makeDrop(const std::string& seedName);
/// Howling, gusting wind that loops without a seam.
Buffer makeWind(const std::string& seedName);

} // namespace sound
