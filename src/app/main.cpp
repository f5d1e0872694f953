// destruct: the game's one executable.
#include "app/app.h"
#include "platform/core/version.h"

#include <iostream>

// Exits with 2 and the usage on stderr for a bad command line, with 0 after printing the version
// or the help, and otherwise with the status runApp returns.
int main(int argc, char** argv) {
    destruct::Options options;
    std::string error;
    if (!destruct::parseOptions(argc, argv, options, error)) {
        std::cerr << error << "\n" << destruct::usageText();
        return 2;
    }
    if (options.version) {
        std::cout << "destruct " << destruct::versionText() << "\n";
        return 0;
    }
    if (options.help) {
        std::cout << destruct::usageText();
        return 0;
    }
    return destruct::runApp(options);
}
