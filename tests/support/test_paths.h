// Where the build put the game, its tools and the source tree, for tests that read assets or run them.
#pragma once

#include <string>

std::string sourcePath(const std::string& relative); // source tree + relative ("/assets/maps")
std::string destructBinary();                        // the game executable of this build
std::string assetCheckBinary();                      // the asset checker of this build
std::string boundaryCheckBinary();                   // the include boundary checker of this build
std::string buildDir();                              // the build folder itself (CPack runs there)
