// destruct-server: the workshop server as a program of its own.
#include "server/certificate.h"
#include "server/workshop_server.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace {

destruct::server::WorkshopServer* running = nullptr;

void usage() {
    std::cerr
        << "usage: destruct-server [--address A] [--port N] [--cert FILE --key FILE | --self-signed DIR]\n"
           "                      [--store sqlite:PATH | --store postgresql://...] [--seed FILE | "
           "--no-seed]\n"
           "                      [--threads N] [--hash-threads N] [--connections-per-address N]\n";
}

/// A whole number, all of `text`; a port or thread count of "8O" is a typing slip, not 8.
bool wholeNumber(const char* text, int& out) {
    const char* end = text + std::strlen(text);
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
            usage();
            return 0;
        } else if (arg == "--no-seed") {
            config.seedFile.clear();
        } else if (!hasValue) {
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
        } else {
            ok = false;
        }
        if (!ok) {
            usage();
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    destruct::server::ServerConfig config;
    config.port = 8443;
    config.storeUrl = "sqlite:workshop.sqlite3";
    config.seedFile = std::string(DESTRUCT_DEFAULT_ASSETS) + "/workshop/seed.json";
    std::string selfSigned;
    if (auto exitCode = readArguments(argc, argv, config, selfSigned)) return *exitCode;
    if (!selfSigned.empty()) {
        config.certFile = selfSigned + "/workshop-cert.pem";
        config.keyFile = selfSigned + "/workshop-key.pem";
        std::string error;
        if (!destruct::server::ensureSelfSigned(config.certFile, config.keyFile, &error)) {
            std::cerr << "destruct-server: " << error << "\n";
            return 1;
        }
    }
    if (config.certFile.empty() || config.keyFile.empty() || config.port < 0 || config.port > 65535) {
        usage();
        return 2;
    }
    // Every connection is a file descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string error;
    auto server = destruct::server::WorkshopServer::start(config, &error);
    if (!server) {
        std::cerr << "destruct-server: " << error << "\n";
        return 1;
    }
    running = server.get();
    std::signal(SIGINT, [](int) { running->stop(); });
    std::signal(SIGTERM, [](int) { running->stop(); });
    std::cout << "destruct-server: serving https://" << config.address << ":" << server->port() << "\n"
              << std::flush;
    server->wait();
    running = nullptr;
    return 0;
}
