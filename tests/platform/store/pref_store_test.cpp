// Tests for PrefStore against real SQLite files: persistence, kinds, recovery from damaged files.
#include "platform/store/pref_store.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace destruct {
namespace {
namespace fs = std::filesystem;
using Kind = PrefStore::Kind;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so no tail of a longer earlier file survives, and closes the stream on return,
// so the bytes can be read back at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A linear congruential generator with a fixed seed: the same length gives the same bytes on each
// run, so a failing damage case can be repeated. The top byte is taken because the low bits of
// such a generator, working modulo a power of two, repeat after short cycles.
std::string garbage(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 0x12345678u;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Fills a real store with enough keys to span several pages, then overwrites `length` bytes at `offset`
// in every page from `firstPage` on (pages are 4096 bytes, page 1 holds the header and schema).
void breakTablePages(const std::string& path, size_t firstPage, size_t offset, size_t length) {
    {
        // The scope closes the store before the raw bytes are read. In WAL mode fresh rows may
        // still sit in the -wal file, and closing the last connection is what folds them into the
        // main file.
        auto store = PrefStore::open(fs::path(path).parent_path().string());
        // The values alone take 300 * 64 = 19200 bytes, more than four pages before keys and row
        // overhead, so the table cannot fit in a single page.
        for (int i = 0; i < 300; ++i)
            store->setString("key" + std::to_string(i), std::string(64, 'v'));
    }
    std::string bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 6u * 4096u);
    // Pages count from 1, so page 3 starts at byte 8192; with offset 100 and length 200 the bytes
    // 8292 to 8491 are replaced. The replacement has the same length, so the file keeps its size
    // and page boundaries. Offset plus length must stay within 4096 or the damage spills into the
    // next page.
    for (size_t page = firstPage; page * 4096 <= bytes.size(); ++page) {
        bytes.replace((page - 1) * 4096 + offset, length, garbage(length));
    }
    writeBytes(path, bytes);
}

// First column of the first row of `sql`, run on a separate connection: what another process would see.
std::string queryOutside(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Failures are returned as marker text instead of being asserted here, so the caller's
    // comparison prints what went wrong. A failed open also ends as "<no row>".
    std::string result = "<no row>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            result = std::string("<error ") + sqlite3_errmsg(db) + ">";
        } else if (sqlite3_step(st) == SQLITE_ROW) {
            // SQLite returns unsigned chars, or null for an SQL NULL. The text belongs to the
            // statement, so it is copied into `result` before the statement is finalized.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            result = text ? text : "<null>";
        }
        // This has to come before the close, since sqlite3_close refuses to close a connection
        // with an unfinalized statement. Finalizing a null statement, as after a failed prepare,
        // does nothing.
        sqlite3_finalize(st);
    }
    // Runs after a failed open too, because SQLite normally hands back a handle that still has to
    // be released.
    sqlite3_close(db);
    return result;
}

// Gives each test its own directory and a record of the log lines raised while it runs, so tests
// can check both what is on disk and what was reported about it.
class PrefStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "pref_store_XXXXXX";
        // mkdtemp replaces the X characters in place, so `pattern` holds the real directory name
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log::setQuiet(true);
        // The listener captures this fixture, so TearDown has to detach it before the fixture is
        // destroyed. Lines are collected while the log is quiet, which lets tests provoke errors
        // without filling the output.
        log::setListener([this](log::Level level, const std::string& line) {
            logged_.push_back({level, line});
        });
    }
    void TearDown() override {
        log::setListener({});
        log::setQuiet(false);
        // With an error code the removal reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string dbPath() const { return dir_ + "/prefs.db"; }
    // Each call opens a new store on the same directory. Used as a temporary, as in
    // openStore()->clear(), the store is closed again at the end of the statement.
    std::unique_ptr<PrefStore> openStore() const { return PrefStore::open(dir_); }

    // Files beside prefs.db named prefs.db.damaged-*, side files (-wal, -shm) excluded.
    std::vector<std::string> damagedFiles() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // A database that is moved aside can take its side files along under the same prefix.
            // Counting them would make one damaged database look like several.
            const bool side = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with("prefs.db.damaged-") && !side) out.push_back(entry.path().string());
        }
        return out;
    }

    // Requires the Error level as well as the text, so a warning with the same words does not
    // satisfy it.
    bool loggedError(const std::string& fragment) const {
        for (const auto& [level, line] : logged_) {
            if (level == log::Level::Error && line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    // Ignores the level, which makes it the one to use for proving that a text was not logged at
    // all.
    bool loggedAnywhere(const std::string& fragment) const {
        for (const auto& entry : logged_) {
            if (entry.second.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    std::string dir_;
    std::vector<std::pair<log::Level, std::string>> logged_;
};

TEST_F(PrefStoreTest, ValuesSurviveARestart) {
    // None of the directories below dir_ exist yet, so open() has to create the whole chain.
    const std::string nested = dir_ + "/a/b/destruct";
    // The explicit length keeps the embedded NUL: 4 + 1 + 5 = 10 bytes. Built from the bare
    // literal, the string would end after "line".
    const std::string withNul("line\0after", 10);
    // Pasted into SQL text, this key would close the quoted string and drop the table. It has to
    // come back as an ordinary key with the other rows intact.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    {
        auto store = PrefStore::open(nested);
        EXPECT_EQ(store->path(), nested + "/prefs.db");
        store->setInt("video.width", 2560);
        store->setInt("video.width", 1920);
        store->setInt("stats.min", INT_MIN);
        store->setFloat("audio.volume", 0.35f);
        store->setString("player.name", "Zo\xc3\xab");
        store->setString("notes", withNul);
        store->setString(hostile, "still a key");
        // The empty string is a legal key. Reading it back with the default "def" tells a stored
        // value from a missing one.
        store->setString("", "empty key");
    }
    ASSERT_TRUE(fs::exists(nested + "/prefs.db"));

    auto store = PrefStore::open(nested);
    EXPECT_EQ(store->getInt("video.width"), 1920);
    EXPECT_EQ(store->getInt("stats.min"), INT_MIN);
    EXPECT_EQ(store->getFloat("audio.volume"), 0.35f);
    EXPECT_EQ(store->getString("player.name"), "Zo\xc3\xab");
    EXPECT_EQ(store->getString("notes"), withNul);
    EXPECT_EQ(store->getString(hostile), "still a key");
    EXPECT_EQ(store->getString("", "def"), "empty key");
    // The keys come back sorted, not in the order written: the empty key first and the hostile one
    // last, as 'x' follows 'v'. video.width was written twice but is listed once.
    const std::vector<std::string> expected = {"",          "audio.volume", "notes", "player.name",
                                               "stats.min", "video.width",  hostile};
    EXPECT_EQ(store->keys(), expected);
}

TEST_F(PrefStoreTest, EachWriteIsVisibleToAnotherConnectionAtOnce) {
    auto store = openStore();
    // WAL mode is recorded in the database file, so a second connection can see it. It also lets
    // that connection read while the store stays open.
    EXPECT_EQ(queryOutside(dbPath(), "PRAGMA journal_mode"), "wal");

    // A store that batched writes would show nothing here until it flushed or closed.
    store->setInt("k", 5);
    EXPECT_EQ(queryOutside(dbPath(), "SELECT value FROM prefs WHERE key = 'k'"), "5");
    store->remove("k");
    EXPECT_EQ(queryOutside(dbPath(), "SELECT count(*) FROM prefs"), "0");
    store->setString("a", "1");
    store->setString("b", "2");
    store->clear();
    EXPECT_EQ(queryOutside(dbPath(), "SELECT count(*) FROM prefs"), "0");
}

TEST_F(PrefStoreTest, ReadsOfAnotherKindGiveTheDefault) {
    struct Case {
        const char* name;
        std::function<void(PrefStore&)> write;
        Kind kind;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // The defaults differ from every value the cases store, so a getter that falls back cannot be
    // mistaken for one that found the value.
    const int di = -1;
    const float df = -1.5f;
    const std::string ds = "def";
    const Case cases[] = {
        {"int", [](PrefStore& s) { s.setInt("k", 7); }, Kind::Int, 7, df, ds},
        {"float", [](PrefStore& s) { s.setFloat("k", 2.5f); }, Kind::Float, di, 2.5f, ds},
        {"whole-valued float stays float", [](PrefStore& s) { s.setFloat("k", 3.0f); }, Kind::Float, di, 3.0f,
         ds},
        {"numeric string is not parsed", [](PrefStore& s) { s.setString("k", "12"); }, Kind::String, di, df,
         "12"},
        {"float-looking string", [](PrefStore& s) { s.setString("k", "2.5"); }, Kind::String, di, df, "2.5"},
        {"later write replaces the kind",
         [](PrefStore& s) {
             // Two writes of different kinds to one key: the string must replace the integer, so
             // getInt gives its default afterwards and not the old 7.
             s.setInt("k", 7);
             s.setString("k", "x");
         },
         Kind::String, di, df, "x"},
        {"missing", [](PrefStore&) {}, Kind::None, di, df, ds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clear and the case's write each use a temporary store that closes at its semicolon,
        // so each case starts from an empty table and leaves its result on disk.
        openStore()->clear();
        c.write(*openStore());
        // Read back after a reopen so the on-disk storage class is what is checked.
        auto store = openStore();
        EXPECT_EQ(store->kind("k"), c.kind);
        EXPECT_EQ(store->has("k"), c.kind != Kind::None);
        EXPECT_EQ(store->getInt("k", di), c.asInt);
        EXPECT_EQ(store->getFloat("k", df), c.asFloat);
        EXPECT_EQ(store->getString("k", ds), c.asString);
    }
}

TEST_F(PrefStoreTest, EmptyStringIsAPresenceFlag) {
    openStore()->setString("tutorial.done", "");
    auto store = openStore();
    EXPECT_TRUE(store->has("tutorial.done"));
    EXPECT_EQ(store->kind("tutorial.done"), Kind::String);
    // The default would show up here if an empty value were treated as a missing key.
    EXPECT_EQ(store->getString("tutorial.done", "def"), "");
    EXPECT_FALSE(store->has("tutorial.skipped"));
}

TEST_F(PrefStoreTest, RemoveAndClearAreDurable) {
    {
        auto store = openStore();
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setInt("c", 3);
        store->remove("b");
        // Removing a key a second time, or one that was never set, matches no row. That must not
        // count as an error, which the empty log below confirms.
        store->remove("b");
        store->remove("never-set");
        EXPECT_FALSE(store->has("b"));
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(logged_.empty()) << logged_.front().second;
    {
        auto store = openStore();
        EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "c"}));
        store->clear();
        EXPECT_TRUE(store->keys().empty());
    }
    auto store = openStore();
    EXPECT_TRUE(store->keys().empty());
    // Clearing must leave the table usable, so a key that existed before it can be written again.
    store->setInt("a", 4);
    EXPECT_EQ(store->getInt("a"), 4);
}

TEST_F(PrefStoreTest, FloatsRoundTripBitForBit) {
    // These are the values a text or narrowing conversion would most easily spoil: inexact
    // fractions, both zeros, the extremes, the smallest denormal and the infinities. 16777217 is
    // 2^24 + 1, which a float cannot hold, so the literal is already 16777216 before it is stored.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            -0.0f,
                            0.0f,
                            16777217.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::epsilon(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    {
        auto store = openStore();
        for (size_t i = 0; i < std::size(values); ++i)
            store->setFloat("f" + std::to_string(i), values[i]);
        // SQLite turns a NaN bound as a double into NULL, so this value needs care to come back as
        // a Float. It is kept out of the table above because only its being a NaN is checked, not
        // its exact bits.
        store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    auto store = openStore();
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        // Compares bit patterns because -0.0f == 0.0f, so a lost sign would pass a plain
        // comparison. The default 42 is not among the values, so a missing key fails as well.
        EXPECT_EQ(std::bit_cast<uint32_t>(store->getFloat("f" + std::to_string(i), 42.0f)),
                  std::bit_cast<uint32_t>(values[i]));
    }
    EXPECT_EQ(store->kind("nan"), Kind::Float);
    EXPECT_TRUE(std::isnan(store->getFloat("nan", 42.0f)));
}

TEST_F(PrefStoreTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> damage;
        // True when the case also leaves a -wal file, whose bytes must then be found beside the
        // damaged database.
        bool staleWal;
    };
    const Case cases[] = {
        {"garbage bytes", [](const std::string& dir) { writeBytes(dir + "/prefs.db", garbage(8192)); },
         false},
        {"short text file", [](const std::string& dir) { writeBytes(dir + "/prefs.db", "not a database\n"); },
         false},
        {"database header then garbage",
         [](const std::string& dir) {
             // The length 16 keeps the NUL that ends SQLite's header string, and 16 + 4080 fills
             // exactly one 4096-byte page. The file passes for a database by its first bytes only.
             writeBytes(dir + "/prefs.db", std::string("SQLite format 3\0", 16) + garbage(4080));
         },
         false},
        // These two open cleanly; only reading the table (or quick_check) finds the damage.
        {"intact header, unreadable table root",
         [](const std::string& dir) { breakTablePages(dir + "/prefs.db", 2, 0, 4096); }, false},
        {"intact header, bad cell pointers in leaves",
         [](const std::string& dir) { breakTablePages(dir + "/prefs.db", 3, 100, 200); }, false},
        {"garbage with a leftover -wal",
         [](const std::string& dir) {
             writeBytes(dir + "/prefs.db", garbage(8192));
             // SQLite matches a -wal to its database by name, so one left behind would end up
             // beside the fresh prefs.db. It has to move together with the file it belongs to.
             writeBytes(dir + "/prefs.db" + "-wal", garbage(5000));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty directory; a file kept aside by an earlier case would
        // break the count of one below.
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove_all(entry.path());
        logged_.clear();
        c.damage(dir_);
        // Taken after the damage and before the open, since opening moves this file away and puts
        // a new one under its name.
        const std::string original = readBytes(dbPath());
        const std::string originalWal = c.staleWal ? readBytes(dbPath() + "-wal") : "";

        {
            auto store = openStore();
            EXPECT_EQ(store->path(), dbPath());
            EXPECT_TRUE(store->keys().empty());
            store->setInt("fresh", 1);
        }
        EXPECT_TRUE(loggedError("damaged"));

        const auto damaged = damagedFiles();
        ASSERT_EQ(damaged.size(), 1u);
        // Compared as booleans: a failure would otherwise print kilobytes of garbage.
        EXPECT_TRUE(readBytes(damaged[0]) == original);
        if (c.staleWal) {
            EXPECT_TRUE(readBytes(damaged[0] + "-wal") == originalWal);
        }

        // The fresh file is healthy: the value persisted and nothing else was moved aside.
        auto store = openStore();
        EXPECT_EQ(store->getInt("fresh"), 1);
        EXPECT_EQ(store->keys().size(), 1u);
        // Still one: this second open found a healthy file. A store that took its own fresh file
        // for damage would have added another.
        EXPECT_EQ(damagedFiles().size(), 1u);
    }
}

TEST_F(PrefStoreTest, UnusableLocationFallsBackToMemory) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> prepare; // returns the dir to open
    };
    const Case cases[] = {
        {"directory path runs through a file",
         [](const std::string& root) {
             // A regular file stands where a parent directory is needed, so the path cannot be
             // created.
             writeBytes(root + "/blocker", "x");
             return root + "/blocker/sub";
         }},
        {"prefs.db is a directory",
         [](const std::string& root) {
             // A directory that is not empty holds the database's name, so SQLite cannot open it
             // as a file.
             fs::create_directories(root + "/held/prefs.db/inside");
             return root + "/held";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged_.clear();
        auto store = PrefStore::open(c.prepare(dir_));
        ASSERT_NE(store, nullptr);
        // Open still returns a working store, so callers need no null check; the path is what
        // shows that nothing will be kept on disk.
        EXPECT_EQ(store->path(), ":memory:");
        EXPECT_FALSE(logged_.empty());
        store->setFloat("audio.volume", 0.5f);
        EXPECT_EQ(store->getFloat("audio.volume"), 0.5f);
    }
}

TEST_F(PrefStoreTest, AFileWithAnotherTableLayoutIsKeptAsideLikeDamage) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    // This is a sound database, so an integrity check finds nothing wrong. Only the columns
    // differ: the store's table has `key` and `value`, and queries for those fail here.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, setting); INSERT INTO prefs VALUES ('a', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        auto store = openStore();
        EXPECT_EQ(store->path(), dbPath()) << "not an in-memory store that forgets every setting";
        EXPECT_TRUE(store->keepsWrites());
        EXPECT_TRUE(store->setInt("fresh", 1));
    }
    EXPECT_EQ(damagedFiles().size(), 1u);
    EXPECT_EQ(openStore()->getInt("fresh"), 1);
}

TEST_F(PrefStoreTest, AFileThatCanOnlyBeReadStillGivesItsSettings) {
    {
        auto store = openStore();
        ASSERT_TRUE(store->setFloat("FOV", 75));
    }
    // Root writes anywhere, so the side files SQLite needs are blocked instead of the directory.
    fs::create_directories(dbPath() + "-wal");
    // The first store must be closed by now: SQLite deletes its own -wal and -shm when the last
    // connection closes cleanly, which frees both names for these directories.
    fs::create_directories(dbPath() + "-shm");
    auto store = openStore();
    EXPECT_EQ(store->getFloat("FOV"), 75.0f);
    // Reads work from the file while writes are refused and reported through the return value, so
    // a caller can tell that a changed setting will be lost.
    EXPECT_FALSE(store->keepsWrites());
    EXPECT_FALSE(store->setFloat("FOV", 90));
    EXPECT_TRUE(loggedAnywhere("will not be saved"));
    EXPECT_TRUE(damagedFiles().empty()) << "a healthy file is never moved aside";
}

TEST_F(PrefStoreTest, FailedWriteIsLoggedByKeyWithoutItsValue) {
    auto store = openStore();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once and holds it. WAL allows one writer at a time, so the store's
    // write below has to fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(store->setString("account.token", "s3cret-value"));
    EXPECT_TRUE(loggedError("account.token"));
    // Values may be secrets, so the log may name the key but not what was to be stored under it.
    EXPECT_FALSE(loggedAnywhere("s3cret"));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The refused write must leave no trace, not even in memory. Once the lock is gone, the same
    // store accepts the same write.
    EXPECT_FALSE(store->has("account.token"));
    store->setString("account.token", "s3cret-value");
    EXPECT_EQ(store->getString("account.token"), "s3cret-value");
}

// Sets or unsets an environment variable for the length of a scope and puts the earlier state back
// afterwards. An empty optional means unset, which differs from an empty string. The name is kept
// as a pointer, so it must outlive the guard; the tests pass literals.
class EnvVar {
  public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string because the setenv or unsetenv that follows may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after a later guard had changed
    // it.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefStoreDefaultDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"absolute XDG_DATA_HOME", "/data/xdg", "/data/xdg/destruct"},
        {"trailing slash", "/data/xdg/", "/data/xdg/destruct"},
        {"unset", std::nullopt, "/home/player/.local/share/destruct"},
        {"empty", "", "/home/player/.local/share/destruct"},
        {"relative is ignored", "relative/dir", "/home/player/.local/share/destruct"},
    };
    // HOME is fixed for the whole test, while XDG_DATA_HOME is set inside the loop and restored
    // after each case, so no case sees the value of the one before.
    EnvVar home("HOME", "/home/player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(PrefStore::defaultDir(), c.expected);
    }
}

TEST_F(PrefStoreTest, CurrentFallsBackToMemoryAndNeverDangles) {
    // With no current store set, calls share one in-memory store that lives on between them. That
    // is why "headless" can be read again after a file store has come and gone.
    PrefStore::current().setInt("headless", 3);
    EXPECT_EQ(PrefStore::current().path(), ":memory:");
    EXPECT_EQ(PrefStore::current().getInt("headless"), 3);

    {
        auto store = openStore();
        // Only a plain pointer is handed over; the unique_ptr keeps ownership, and the store goes
        // away at the end of this scope.
        PrefStore::setCurrent(store.get());
        PrefStore::current().setInt("routed", 9);
        EXPECT_EQ(store->getInt("routed"), 9);
    }
    // The store unset itself on destruction; ASan would flag a dangling current() here.
    EXPECT_EQ(PrefStore::current().path(), ":memory:");
    EXPECT_EQ(PrefStore::current().getInt("headless"), 3);
    EXPECT_FALSE(PrefStore::current().has("routed"));

    auto store = openStore();
    PrefStore::setCurrent(store.get());
    // Null goes back to the in-memory store explicitly, while the file store is still alive.
    PrefStore::setCurrent(nullptr);
    EXPECT_EQ(PrefStore::current().path(), ":memory:");
}

} // namespace
} // namespace destruct
