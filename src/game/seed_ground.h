// The seed community's maps checked against the ground they are built on.
#pragma once

#include <string>
#include <vector>

namespace destruct {

class BuildCatalogue;
class TemplateLibrary;
struct SeedCommunity;

/// A community map's root sits at the top of the ground (10 m); its records hold world positions, so
/// its lowest block must rest there: not sunk into the ground, not hanging above it. Each map whose
/// lowest block is elsewhere gives one message naming the file, the map and its text field.
std::vector<std::string> checkSeedGround(const SeedCommunity& seed, const BuildCatalogue& catalogue,
                                         const TemplateLibrary& templates, const std::string& file);

} // namespace destruct
