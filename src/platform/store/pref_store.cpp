// PrefStore on SQLite: one WAL-mode table, every write autocommitted, damaged files moved aside.
#include "platform/store/pref_store.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>

namespace destruct {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.db";
constexpr const char* kMemoryPath = ":memory:";
// A second game instance may hold the write lock for a moment; waiting much longer would freeze the game.
constexpr int kBusyTimeoutMs = 1000;

// The value column has no declared type so SQLite keeps each value's own storage class; that class is
// the value's kind. Keys are unique without a rowid, which also keeps the file small.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) "
                                "WITHOUT ROWID";

PrefStore* g_current = nullptr;

std::unique_ptr<PrefStore>& fallbackStore() {
    static std::unique_ptr<PrefStore> store;
    return store;
}

enum class Outcome { Ok, Damaged, Failed };

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Text of a column, embedded NULs included.
std::string columnString(sqlite3_stmt* st, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const int bytes = sqlite3_column_bytes(st, col);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// The key and string values only need to live until the statement is reset, which happens before the
// caller's strings go away, so they are bound without a copy.
int bindText(sqlite3_stmt* st, int index, const std::string& s) {
    return sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Runs one statement to completion, collecting the first column of every row when `rows` is given.
int runAll(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (rows) rows->push_back(columnString(st, 0));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// quick_check's first row reads "*** in database main ***\n<problem>\n<problem>..."; one problem is
// enough for the log line.
std::string firstProblem(std::string report) {
    static constexpr std::string_view kBanner = "*** in database main ***\n";
    if (report.starts_with(kBanner)) report.erase(0, kBanner.size());
    return report.substr(0, report.find('\n'));
}

// Moves a damaged database and its side files to <path>.damaged-<unix seconds>[-n]; returns the new name of
// the main file, or "" if anything could not be moved (a stale -wal left behind would be replayed into
// the fresh database, so that counts as failure too).
std::string moveAside(const std::string& path) {
    static constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string base = path + ".damaged-" + std::to_string(seconds);
    auto taken = [](const std::string& candidate) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec))) return true;
        for (const char* side : kSideFiles) {
            if (fs::exists(fs::symlink_status(candidate + side, ec))) return true;
        }
        return false;
    };
    std::string dest = base;
    for (int n = 1; taken(dest); ++n)
        dest = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, dest, ec);
    if (ec) {
        log::error("prefs: could not move damaged " + path + " aside: " + ec.message());
        return "";
    }
    for (const char* side : kSideFiles) {
        const std::string from = path + side;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, dest + side, ec);
        if (ec) {
            log::error("prefs: could not move " + from + " aside: " + ec.message());
            return "";
        }
    }
    return dest;
}

} // namespace

struct PrefStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* wipe = nullptr;
    sqlite3_stmt* list = nullptr;
    bool readOnly = false;                              ///< opened only to read: every write fails
    std::thread::id owner = std::this_thread::get_id(); ///< the statements are this thread's alone

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        for (sqlite3_stmt* st : {select, upsert, erase, wipe, list})
            sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }

    // Opens and checks the database at `path`; `out` is set only on Ok, otherwise `why` holds SQLite's
    // message (which never quotes stored values).
    static Outcome tryOpen(const std::string& path, std::unique_ptr<Impl>& out, std::string& why) {
        auto impl = std::make_unique<Impl>();
        sqlite3*& db = impl->db;
        auto fail = [&](int rc) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            return isDamage(rc) ? Outcome::Damaged : Outcome::Failed;
        };

        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // SQLite adopts any -wal beside the file, and closing the last connection would checkpoint it into
        // the file and delete it; a damaged file must be moved aside with its -wal exactly as found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));

        // Checked before this connection writes anything. A garbage file already fails here with
        // SQLITE_NOTADB; quick_check catches broken pages inside a file whose header is fine.
        std::vector<std::string> check;
        if ((rc = runAll(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
        if (check.empty() || check.front() != "ok") {
            why =
                check.empty() ? "quick_check gave no answer" : "quick_check: " + firstProblem(check.front());
            return Outcome::Damaged;
        }

        if (path != kMemoryPath) {
            std::vector<std::string> mode;
            if ((rc = runAll(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
            if (mode.empty() || mode.front() != "wal") {
                log::warn("prefs: " + path + " stays in journal mode " + (mode.empty() ? "?" : mode.front()));
            }
            // FULL also syncs each WAL commit, so a value survives power loss, not just a crash.
            if ((rc = runAll(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
        }
        // Healthy: let the final close fold the -wal back in and remove it again.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
        if ((rc = runAll(db, kSchema)) != SQLITE_OK) return fail(rc);

        const struct {
            sqlite3_stmt** st;
            const char* sql;
        } statements[] = {
            {&impl->select, "SELECT value FROM prefs WHERE key = ?1"},
            {&impl->upsert, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)"},
            {&impl->erase, "DELETE FROM prefs WHERE key = ?1"},
            {&impl->wipe, "DELETE FROM prefs"},
            {&impl->list, "SELECT key FROM prefs ORDER BY key"},
        };
        for (const auto& s : statements) {
            if ((rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr)) ==
                SQLITE_OK)
                continue;
            // A readable file whose prefs table has other columns is no store of ours: unusable as
            // damage is, and kept aside the same way.
            why = sqlite3_errmsg(db);
            return (rc & 0xff) == SQLITE_ERROR ? Outcome::Damaged : fail(rc);
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            log::warn("prefs: " + path + " is read-only; changed settings will not be kept");
        }
        out = std::move(impl);
        return Outcome::Ok;
    }

    // Opens `path` only to read it, for a data dir or disk that takes no writes: the stored settings
    // still apply for the session. Immutable, as nothing can be written beside the file either.
    static Outcome tryOpenReadOnly(const std::string& path, std::unique_ptr<Impl>& out, std::string& why) {
        auto impl = std::make_unique<Impl>();
        std::string uri = "file:";
        for (char c : path) {
            static const std::string_view kEscape = "%?#";
            if (kEscape.find(c) == std::string_view::npos) {
                uri += c;
                continue;
            }
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        }
        uri += "?immutable=1";
        int rc = sqlite3_open_v2(uri.c_str(), &impl->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(impl->db, "SELECT value FROM prefs WHERE key = ?1", -1,
                                    SQLITE_PREPARE_PERSISTENT, &impl->select, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(impl->db, "SELECT key FROM prefs ORDER BY key", -1,
                                    SQLITE_PREPARE_PERSISTENT, &impl->list, nullptr);
        if (rc != SQLITE_OK) {
            why = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc);
            return Outcome::Failed;
        }
        impl->readOnly = true;
        out = std::move(impl);
        return Outcome::Ok;
    }

    // Calls onRow with the select statement on the key's row, if there is one; true if there was.
    template <class F> bool withRow(const std::string& key, F&& onRow) {
        if (!select || !onOwnThread()) return false;
        int rc = bindText(select, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(select);
        const bool found = rc == SQLITE_ROW;
        if (found)
            onRow(select);
        else if (rc != SQLITE_DONE)
            log::error("prefs: could not read '" + key + "': " + sqlite3_errmsg(db));
        done(select);
        return found;
    }

    // Steps a write whose parameters are bound (rc is the binding result) and logs a failure; the value
    // itself is never logged.
    bool write(sqlite3_stmt* st, int rc, const char* action, const std::string& key) {
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            log::error(std::string("prefs: could not ") + action + (key.empty() ? "" : " '" + key + "'") +
                       ": " + sqlite3_errmsg(db));
        }
        done(st);
        return rc == SQLITE_DONE;
    }

    // Two threads stepping one prepared statement corrupt each other's bindings and rows.
    bool onOwnThread() const {
        return DESTRUCT_ASSERT(owner == std::this_thread::get_id(), "a preference store used off its thread");
    }

    static void done(sqlite3_stmt* st) {
        sqlite3_reset(st);
        // Drops the borrowed pointers bound by bindText before the caller's strings go away.
        sqlite3_clear_bindings(st);
    }

    // Null statements mean even an in-memory database could not be made; every call is then a no-op.
    bool usable(const char* action, const std::string& key) const {
        if (!onOwnThread()) return false;
        if (upsert) return true;
        log::error(std::string(readOnly ? "prefs: the settings file is read-only; cannot "
                                        : "prefs: no database; cannot ") +
                   action + (key.empty() ? "" : " '" + key + "'"));
        return false;
    }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

PrefStore::~PrefStore() {
    if (g_current == this) g_current = nullptr;
}

std::unique_ptr<PrefStore> PrefStore::inMemory() {
    std::unique_ptr<Impl> impl;
    std::string why;
    if (Impl::tryOpen(kMemoryPath, impl, why) != Outcome::Ok) {
        log::error("prefs: cannot create an in-memory database (" + why + "); settings are disabled");
        impl = std::make_unique<Impl>();
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl), kMemoryPath));
}

std::unique_ptr<PrefStore> PrefStore::degradedStore(std::unique_ptr<PrefStore> store) {
    store->degraded_ = true;
    return store;
}

std::unique_ptr<PrefStore> PrefStore::open(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        log::error("prefs: cannot create directory '" + dir + "' (" + ec.message() +
                   "); settings will not be saved this session");
        return degradedStore(inMemory());
    }
    const std::string path = (fs::path(dir) / kFileName).string();

    std::unique_ptr<Impl> impl;
    std::string why;
    Outcome outcome = Impl::tryOpen(path, impl, why);
    if (outcome == Outcome::Damaged) {
        log::error("prefs: " + path + " is damaged (" + why + ")");
        const std::string kept = moveAside(path);
        if (kept.empty()) {
            log::error("prefs: settings will not be saved this session");
            return degradedStore(inMemory());
        }
        log::warn("prefs: damaged file kept as " + kept + "; starting with default settings");
        outcome = Impl::tryOpen(path, impl, why);
    }
    if (outcome != Outcome::Ok && fs::is_regular_file(path, ec) &&
        Impl::tryOpenReadOnly(path, impl, why) == Outcome::Ok) {
        log::warn("prefs: " + path + " can only be read; settings will not be saved this session");
        return degradedStore(std::unique_ptr<PrefStore>(new PrefStore(std::move(impl), path)));
    }
    if (outcome != Outcome::Ok) {
        log::error("prefs: cannot open " + path + " (" + why + "); settings will not be saved this session");
        return degradedStore(inMemory());
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl), path));
}

std::string PrefStore::defaultDir() {
    // Relative XDG_DATA_HOME values are to be ignored, as other desktop software does.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return (fs::path(xdg) / "destruct").string();
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    // Last resort for a user with no home at all: keep settings beside the working directory.
    if (home.empty()) return ".destruct";
    return (fs::path(home) / ".local/share/destruct").string();
}

PrefStore& PrefStore::current() {
    if (g_current) return *g_current;
    auto& fallback = fallbackStore();
    if (!fallback) fallback = inMemory();
    return *fallback;
}

void PrefStore::setCurrent(PrefStore* store) {
    g_current = store;
}

bool PrefStore::has(const std::string& key) const {
    return impl_->withRow(key, [](sqlite3_stmt*) {});
}

PrefStore::Kind PrefStore::kind(const std::string& key) const {
    Kind out = Kind::None;
    impl_->withRow(key, [&](sqlite3_stmt* st) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            out = Kind::Int;
            break;
        // SQLite turns a bound NaN into NULL; nothing else writes NULL.
        case SQLITE_FLOAT:
        case SQLITE_NULL:
            out = Kind::Float;
            break;
        // Blobs only come from outside edits; they read as their bytes.
        default:
            out = Kind::String;
            break;
        }
    });
    return out;
}

int PrefStore::getInt(const std::string& key, int def) const {
    int out = def;
    impl_->withRow(key, [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 0) != SQLITE_INTEGER) return;
        // Out-of-range numbers can only come from outside edits; they are not ours to truncate.
        const sqlite3_int64 v = sqlite3_column_int64(st, 0);
        if (v >= INT_MIN && v <= INT_MAX) out = static_cast<int>(v);
    });
    return out;
}

float PrefStore::getFloat(const std::string& key, float def) const {
    float out = def;
    impl_->withRow(key, [&](sqlite3_stmt* st) {
        const int type = sqlite3_column_type(st, 0);
        // The double was widened from a float when stored, so narrowing it back is exact.
        if (type == SQLITE_FLOAT)
            out = static_cast<float>(sqlite3_column_double(st, 0));
        else if (type == SQLITE_NULL)
            out = std::numeric_limits<float>::quiet_NaN();
    });
    return out;
}

std::string PrefStore::getString(const std::string& key, const std::string& def) const {
    std::string out = def;
    impl_->withRow(key, [&](sqlite3_stmt* st) {
        const int type = sqlite3_column_type(st, 0);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) out = columnString(st, 0);
    });
    return out;
}

bool PrefStore::setInt(const std::string& key, int v) {
    if (!impl_->usable("set", key)) return false;
    int rc = bindText(impl_->upsert, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(impl_->upsert, 2, v);
    return impl_->write(impl_->upsert, rc, "set", key);
}

bool PrefStore::setFloat(const std::string& key, float v) {
    if (!impl_->usable("set", key)) return false;
    int rc = bindText(impl_->upsert, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_double(impl_->upsert, 2, static_cast<double>(v));
    return impl_->write(impl_->upsert, rc, "set", key);
}

bool PrefStore::setString(const std::string& key, const std::string& v) {
    if (!impl_->usable("set", key)) return false;
    int rc = bindText(impl_->upsert, 1, key);
    if (rc == SQLITE_OK) rc = bindText(impl_->upsert, 2, v);
    return impl_->write(impl_->upsert, rc, "set", key);
}

bool PrefStore::remove(const std::string& key) {
    if (!impl_->usable("remove", key)) return false;
    return impl_->write(impl_->erase, bindText(impl_->erase, 1, key), "remove", key);
}

bool PrefStore::clear() {
    if (!impl_->usable("clear settings", "")) return false;
    return impl_->write(impl_->wipe, SQLITE_OK, "clear all settings", "");
}

bool PrefStore::keepsWrites() const {
    return impl_->upsert && path_ != kMemoryPath;
}

std::vector<std::string> PrefStore::keys() const {
    std::vector<std::string> out;
    sqlite3_stmt* st = impl_->list;
    if (!st || !impl_->onOwnThread()) return out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back(columnString(st, 0));
    if (rc != SQLITE_DONE)
        log::error(std::string("prefs: could not list keys: ") + sqlite3_errmsg(impl_->db));
    Impl::done(st);
    return out;
}

} // namespace destruct
