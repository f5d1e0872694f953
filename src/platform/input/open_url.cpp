// Opening addresses: validation, then xdg-open in a detached grandchild so no zombie is left behind.
#include "platform/input/open_url.h"

#include "platform/core/log.h"

#include <cctype>
#include <sys/wait.h>
#include <unistd.h>

namespace destruct {

namespace {

// Checks a web address and hands it to a replaceable opener or, when none is set, to xdg-open in a
// process of its own. openUrl runs isOpenableUrl first, so either route gets only addresses that
// passed. The opener lives in a function-local static, so it exists from its first use, whichever
// function asks first.
std::function<void(const std::string&)>& opener() {
    static std::function<void(const std::string&)> o;
    return o;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

void launchXdgOpen(const std::string& url) {
    pid_t child = fork();
    if (child < 0) {
        log::warn("open url: fork failed");
        return;
    }
    if (child == 0) {
        // The grandchild is re-parented to init, so the game never has to reap it.
        if (fork() == 0) {
            char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp("xdg-open", argv);
            // Reached only if execvp fails. _exit skips the exit handlers and buffered output
            // copied from the game.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    // The wait is short, since the child only forks and exits; how xdg-open fares is not known
    // here.
    waitpid(child, &status, 0);
}

} // namespace

bool isOpenableUrl(const std::string& url) {
    size_t schemeEnd;
    if (startsWithNoCase(url, "https://"))
        schemeEnd = 8;
    else if (startsWithNoCase(url, "http://"))
        schemeEnd = 7;
    else
        return false;
    if (url.size() > 4096 || url.size() == schemeEnd) return false;
    char first = url[schemeEnd];
    if (first == '/' || first == '?' || first == '#' || first == ':' || first == '@') return false;
    // The cast keeps UTF-8 bytes above 0x7f from turning negative where char is signed and being
    // refused as blanks.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        // The logged copy is cut to 200 bytes and its control characters masked, so a refused
        // address stays on one log line.
        std::string shown = url.substr(0, 200);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        log::warn("open url: refused \"" + shown + "\" (only http and https addresses open)");
        return false;
    }
    if (opener())
        opener()(url);
    else
        launchXdgOpen(url);
    return true;
}

void setUrlOpener(std::function<void(const std::string&)> opener_) {
    opener() = std::move(opener_);
}

} // namespace destruct
