// Command-line options of the destruct executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace destruct {

struct Options {
    bool headless = false;
    std::string execFile; ///< console script; "-" reads stdin
    std::string scene = "game";
    std::optional<uint64_t> seed;
    double frameDt = -1; ///< real seconds a frame; < 0 picks the mode's default
    std::string logFile;
    std::string logLevel; ///< empty: info
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    std::string textReport; ///< JSON of the texts the screenshot's frame drew (their fit, missing glyphs)
    int frames = 0;
    int width = 1280, height = 720;
    bool help = false;
    bool version = false;
};

/// Parses argv; on a bad argument returns false with a message for the user in `error`.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();

} // namespace destruct
