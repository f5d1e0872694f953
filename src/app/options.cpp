// Command-line parsing.
#include "app/options.h"

#include <cstdlib>

namespace destruct {

const char* usageText() {
    return "usage: destruct [options]\n"
           "  --headless             no window, no GL, silent audio\n"
           "  --exec FILE|-          run a console script (one command a line) and exit\n"
           "  --scene game|title|empty   scene to start in (default game)\n"
           "  --seed N               seed of the random generator\n"
           "  --frame-dt S           fixed real seconds per frame (deterministic runs)\n"
           "  --screenshot FILE      render and write a PNG, then exit\n"
           "  --frames N             frames to run before the screenshot\n"
           "  --text-report FILE     with --screenshot: write the last frame's texts, their fit and glyphs\n"
           "  --size WxH             window size (default 1280x720)\n"
           "  --log FILE             write the debug log to FILE\n"
           "  --data-dir DIR         where preferences are kept\n"
           "  --assets DIR           content directory\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        char* end = nullptr;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--exec") {
            if (!value(o.execFile)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--text-report") {
            if (!value(o.textReport)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end) return error = "--seed needs a whole number", false;
        } else if (a == "--frame-dt") {
            if (!value(v)) return false;
            o.frameDt = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || o.frameDt <= 0)
                return error = "--frame-dt needs a positive number", false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            o.frames = int(std::strtol(v.c_str(), &end, 10));
            if (v.empty() || *end || o.frames < 0) return error = "--frames needs a whole number", false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 16 || o.height < 16)
                return error = "--size needs WxH, e.g. 1280x720", false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

} // namespace destruct
