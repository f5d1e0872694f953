// The build's paths reach this one file only, so every other test object is the same in any checkout.
#include "support/test_paths.h"

std::string sourcePath(const std::string& relative) {
    return DESTRUCT_SOURCE_DIR + relative;
}
std::string destructBinary() {
    return DESTRUCT_BINARY;
}
std::string assetCheckBinary() {
    return DESTRUCT_ASSET_CHECK;
}
std::string boundaryCheckBinary() {
    return DESTRUCT_BOUNDARY_CHECK;
}
std::string buildDir() {
    return DESTRUCT_BUILD_DIR;
}
