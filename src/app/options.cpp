// Command-line parsing.
#include "app/options.h"

#include "platform/core/log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace destruct {

// Holds the usage text and turns the command line into an Options. parseOptions walks the words
// once from left to right; an option that takes a value pulls in the next word, and numbers and
// sizes go through strict helpers that refuse trailing text. The first mistake ends the parse with
// a message in error, and whatever was set before it stays in the Options. A repeated option
// overwrites the earlier one.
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
           "  --log FILE             write the log to FILE instead of stderr\n"
           "  --log-level LEVEL      debug, info (default), warning or error\n"
           "  --data-dir DIR         where preferences are kept\n"
           "  --assets DIR           content directory (default: the installed copy, else the checkout's)\n"
           "  --version              print the version and exit\n"
           "  --help                 print this and exit\n";
}

namespace {

bool wholeNumber(const std::string& v, unsigned long long most, unsigned long long& out) {
    // strtoull would take "-1" as the largest number and skip blanks; only plain digits are a count.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull reports overflow only through errno and never clears it, so an old error would
    // otherwise fail a good number. The check matters for --seed: a too large number comes back as
    // the 64-bit maximum, which the comparison with most would let through.
    errno = 0;
    out = std::strtoull(v.c_str(), nullptr, 10);
    return errno == 0 && out <= most;
}

bool positiveNumber(const std::string& v, double& out) {
    char* end = nullptr;
    out = std::strtod(v.c_str(), &end);
    // A non-zero character at end means trailing text, so "0.5s" is refused while "1e-3" passes.
    // strtod also accepts "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all
    // three.
    return !v.empty() && !*end && std::isfinite(out) && out > 0;
}

bool windowSize(const std::string& v, int& w, int& h) {
    size_t x = v.find('x');
    unsigned long long a = 0, b = 0;
    // "1280x720" splits at position 4 into 1280 and 720. A second "x" lands in the height and
    // fails its digits-only check, as does an empty side. Each side must lie between 16 and 65535,
    // and w and h are written only once both pass.
    if (x == std::string::npos || !wholeNumber(v.substr(0, x), 65535, a) ||
        !wholeNumber(v.substr(x + 1), 65535, b) || a < 16 || b < 16)
        return false;
    w = int(a);
    h = int(b);
    return true;
}

} // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option's value is a word of its own; an empty one is a mistake, never "the default".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            // Moving i on keeps the loop from reading the value as an option. The word is taken as
            // it stands, so "--log --headless" logs to a file called "--headless".
            out = argv[++i];
            if (out.empty()) error = a + " needs a value, not an empty word";
            return !out.empty();
        };
        std::string v;
        unsigned long long whole = 0;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--exec") {
            if (!value(o.execFile)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return false;
            // runApp dereferences the result of levelNamed without a check, so an unknown name has
            // to be stopped here.
            if (!log::levelNamed(o.logLevel))
                return error = "--log-level needs debug, info, warning or error", false;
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
            if (!wholeNumber(v, std::numeric_limits<uint64_t>::max(), whole))
                return error = "--seed needs a whole number from 0 to 18446744073709551615", false;
            // runApp tests whether a seed is present, not its value, so "--seed 0" does seed the
            // generator.
            o.seed = whole;
        } else if (a == "--frame-dt") {
            if (!value(v)) return false;
            if (!positiveNumber(v, o.frameDt)) return error = "--frame-dt needs a positive number", false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!wholeNumber(v, std::numeric_limits<int>::max(), whole))
                return error = "--frames needs a whole number from 0 to 2147483647", false;
            // The limit checked above is the largest int, so the cast loses nothing.
            o.frames = int(whole);
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!windowSize(v, o.width, o.height)) return error = "--size needs WxH, e.g. 1280x720", false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Reached only when every word was understood: "--help" does not end the parse, so a bad
    // option after it still fails.
    return true;
}

} // namespace destruct
