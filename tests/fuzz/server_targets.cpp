// Fuzz target over the workshop server's two scripts: form bodies through registration, login and every
// request, against a real SQLite store.
#include "fuzz/fuzz_targets.h"

#include "server/accounts.h"
#include "server/protocol.h"
#include "server/sqlite_store.h"
#include "workshop/nickname_rules.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace destruct::fuzz {
namespace {

struct Server {
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Accounts> accounts;
    std::unique_ptr<server::Protocol> protocol;
};

Server& testServer() {
    static Server s = [] {
        Server out;
        std::string dir =
            std::filesystem::temp_directory_path() / ("destruct-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        out.store = server::openSqliteStore(dir + "/workshop.db");
        // The fuzzer fails logins by the thousand: with the normal limits every request after the
        // first minute would answer "Limited" and the requests behind the login go unexplored.
        constexpr int kNoLimit = std::numeric_limits<int>::max();
        server::LoginLimits unlimited{kNoLimit, kNoLimit, 60, kNoLimit, 0, kNoLimit, 60};
        out.accounts = std::make_unique<server::Accounts>(
            *out.store, unlimited, [](std::string_view n) { return nicknameProblem(n); }, 1);
        out.protocol = std::make_unique<server::Protocol>(*out.store, *out.accounts);
        return out;
    }();
    return s;
}

// The bytes up to the first NUL go to the registration and login script, the rest to the other.
void requests(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t cut = text.find('\0');
    Server& s = testServer();
    s.protocol->userstart(text.substr(0, cut), "127.0.0.1");
    if (cut != std::string_view::npos) s.protocol->usercontroller(text.substr(cut + 1), "127.0.0.1");
}

const bool kRegistered = registerFuzzTarget("server", requests);

} // namespace
} // namespace destruct::fuzz
