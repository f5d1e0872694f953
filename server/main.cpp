// destruct-server: the workshop server as a program of its own.
#include "platform/core/asset_dirs.h"
#include "platform/core/log.h"
#include "platform/core/version.h"
#include "server/certificate.h"
#include "server/config_file.h"
#include "server/workshop_server.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Starts the workshop server over HTTPS and keeps the process alive until SIGINT or SIGTERM asks
// it to stop. Settings come in layers: main fills in defaults, configuredArguments puts the config
// file's words ahead of the command line's, and readArguments walks them in that order, so a later
// word replaces an earlier one. The certificate files, the port check and the file limit follow
// once the settings are final. This pointer is how the signal handlers, which can carry no state
// of their own, reach the server that main owns.
destruct::server::WorkshopServer* running = nullptr;

const char* usageText() {
    return "usage: destruct-server [--address A] [--port N] [--cert FILE --key FILE | --self-signed DIR]\n"
           "                      [--store sqlite:PATH | --store postgresql://...] [--seed FILE | "
           "--no-seed]\n"
           "                      [--threads N] [--hash-threads N] [--connections-per-address N]\n"
           "                      [--log-level debug|info|warning|error]\n"
           "                      [--config FILE] [--version] [--help]\n"
           "Every option but --config may also be a line `key = value` of the config file (default\n"
           "/etc/destruct-server.conf, when it exists); the command line wins.\n";
}
/// --help asks for it (stdout); a bad line gets it on stderr.
void usage(std::ostream& out = std::cerr) {
    out << usageText();
}

/// A whole number, all of `text`; a port or thread count of "8O" is a typing slip, not 8.
bool wholeNumber(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    // from_chars stops at the first character that is no digit, so "80x" leaves `at` short of
    // `end` and is refused, as are an empty text and a number too big for int. A leading minus is
    // accepted: "-1" passes here, and main checks the port's range.
    auto [at, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && at == end && at != text;
}

/// Reads the command line into `config` (and the self-signed directory); an exit code when the program
/// should stop here, after the usage for a bad line.
std::optional<int> readArguments(int argc, char** argv, destruct::server::ServerConfig& config,
                                 std::string& selfSigned) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--help") {
            usage(std::cout);
            return 0;
        } else if (arg == "--version") {
            std::cout << "destruct-server " << destruct::versionText() << "\n";
            return 0;
        } else if (arg == "--no-seed") {
            // Tested before hasValue because this option takes no value and may be the last word.
            config.seedFile.clear();
        } else if (!hasValue) {
            // The options below each consume the next word; stopping here when there is none keeps
            // argv[++i] in range.
            ok = false;
        } else if (arg == "--address") {
            config.address = argv[++i];
        } else if (arg == "--port") {
            ok = wholeNumber(argv[++i], config.port);
        } else if (arg == "--cert") {
            config.certFile = argv[++i];
        } else if (arg == "--key") {
            config.keyFile = argv[++i];
        } else if (arg == "--self-signed") {
            selfSigned = argv[++i];
        } else if (arg == "--store") {
            config.storeUrl = argv[++i];
        } else if (arg == "--seed") {
            config.seedFile = argv[++i];
        } else if (arg == "--threads") {
            ok = wholeNumber(argv[++i], config.threads);
        } else if (arg == "--hash-threads") {
            ok = wholeNumber(argv[++i], config.hashThreads);
        } else if (arg == "--connections-per-address") {
            ok = wholeNumber(argv[++i], config.http.connectionsPerAddress) &&
                 config.http.connectionsPerAddress > 0;
        } else if (arg == "--log-level") {
            auto level = destruct::log::levelNamed(argv[++i]);
            // Takes effect at once, so what is logged during the rest of startup already follows
            // it.
            if ((ok = level.has_value())) destruct::log::setLevel(*level);
        } else {
            ok = false;
        }
        if (!ok) {
            usage();
            // 2 stands for a bad command line or config, here and in main; 1 is a server that
            // could not start.
            return 2;
        }
    }
    return std::nullopt;
}

/// The config file's words, then the command line's without its `--config FILE`: read in that order, the
/// command line wins. The default file counts only when it exists; a named one must.
bool configuredArguments(int argc, char** argv, std::vector<std::string>& words, std::string& error) {
    std::string file;
    std::vector<std::string> line;
    for (int i = 1; i < argc; ++i) {
        // A --config that ends the line has no file to take, so it stays among the words and
        // readArguments refuses it. Given twice, the last file counts.
        if (std::string(argv[i]) == "--config" && i + 1 < argc)
            file = argv[++i];
        else
            line.push_back(argv[i]);
    }
    struct stat st {};
    if (file.empty() && stat(destruct::server::kDefaultConfigFile, &st) == 0)
        file = destruct::server::kDefaultConfigFile;
    if (!file.empty() && !destruct::server::readConfigFile(file, words, error)) return false;
    words.insert(words.end(), line.begin(), line.end());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    destruct::server::ServerConfig config;
    config.port = 8443;
    config.storeUrl = "sqlite:workshop.sqlite3";
    // The seed community ships with the game's content, installed or in the checkout.
    const char* assetsEnv = std::getenv("DESTRUCT_ASSETS");
    // Set before the arguments are read, so that --seed and --no-seed can still replace it.
    // Finding no assets is reported but does not stop the server.
    destruct::AssetSearch assets =
        destruct::findAssets(assetsEnv ? assetsEnv : "", DESTRUCT_DEFAULT_ASSETS, "workshop");
    if (assets.found.empty())
        std::cerr << "destruct-server: no seed community (" << assets.failure() << ")\n";
    else
        config.seedFile = assets.found + "/workshop/seed.json";
    std::string selfSigned;
    std::vector<std::string> words;
    std::string configError;
    if (!configuredArguments(argc, argv, words, configError)) {
        std::cerr << "destruct-server: " << configError << "\n";
        return 2;
    }
    // The pointers lead into the strings of `words`, which must therefore stay unchanged while
    // `args` is in use. argv[0] fills the place readArguments skips.
    std::vector<char*> args{argv[0]};
    for (auto& w : words)
        args.push_back(w.data());
    if (auto exitCode = readArguments(int(args.size()), args.data(), config, selfSigned)) return *exitCode;
    // Looks at argv and not at the merged `args`, so a password that came from the config file
    // gives no warning.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--store" && i + 1 < argc &&
            destruct::server::storeUrlHasPassword(argv[i + 1]))
            std::cerr
                << "destruct-server: warning: a password on the command line can be read by every local "
                   "user; keep it in ~/.pgpass (or PGPASSFILE) or the config file at mode 0600\n";
    if (!selfSigned.empty()) {
        // Assigned after the arguments are read, so --self-signed wins over --cert and --key when
        // both are given.
        config.certFile = selfSigned + "/workshop-cert.pem";
        config.keyFile = selfSigned + "/workshop-key.pem";
        std::string error;
        if (!destruct::server::ensureSelfSigned(config.certFile, config.keyFile, &error)) {
            std::cerr << "destruct-server: " << error << "\n";
            return 1;
        }
    }
    // wholeNumber lets negative and oversized ports through to this check. 0 is accepted, which is
    // why the address printed below takes its port from the server and not from config.
    if (config.certFile.empty() || config.keyFile.empty() || config.port < 0 || config.port > 65535) {
        usage();
        return 2;
    }
    // Every connection is a file descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // Raises the soft limit to the hard one, which needs no privilege. If it fails the server
        // still starts, under the old limit.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string error;
    auto server = destruct::server::WorkshopServer::start(config, &error);
    if (!server) {
        std::cerr << "destruct-server: " << error << "\n";
        return 1;
    }
    // Must be set before the handlers are installed, since either may run as soon as it is.
    running = server.get();
    std::signal(SIGINT, [](int) { running->stop(); });
    std::signal(SIGTERM, [](int) { running->stop(); });
    // Flushed because wait() comes next, and the line could otherwise sit in the buffer when
    // stdout is a pipe or a file.
    std::cout << "destruct-server: serving https://" << config.address << ":" << server->port() << "\n"
              << std::flush;
    server->wait();
    running = nullptr;
    return 0;
}
