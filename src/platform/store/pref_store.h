// Durable player preferences: a key -> int | float | string map kept in one SQLite file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace destruct {

/// Every set/remove/clear is committed before it returns, so a crash never loses a value already set.
/// Not thread-safe: use each store from one thread (the game's main thread).
class PrefStore {
  public:
    enum class Kind { None, Int, Float, String };

    /// Opens (creating dir, its parents and dir/prefs.db) a store; never null. A damaged prefs.db, or one
    /// whose table is not ours, is moved to prefs.db.damaged-<unix seconds> and a fresh one started; a
    /// file that can be read but not written is opened to read only; any other failure yields an
    /// in-memory store so the game still runs. Failures are logged.
    static std::unique_ptr<PrefStore> open(const std::string& dir);
    /// A store that lives only as long as the returned object (path() is ":memory:").
    static std::unique_ptr<PrefStore> inMemory();
    /// $XDG_DATA_HOME/destruct when that is an absolute path, else $HOME/.local/share/destruct.
    static std::string defaultDir();

    /// The store game code reads and writes; an in-memory one is created on first use if none was set.
    static PrefStore& current();
    /// Makes `store` current without taking ownership; nullptr returns to the in-memory fallback.
    /// A store that is destroyed while current unsets itself.
    static void setCurrent(PrefStore* store);

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    bool has(const std::string& key) const;
    /// Kind::None for a missing key.
    Kind kind(const std::string& key) const;

    /// Each getter returns `def` when the key is missing or holds another kind (no conversions).
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;

    /// Replaces any value (of any kind) under `key`; true once it is kept. A failed write is logged and
    /// leaves the old value.
    bool setInt(const std::string& key, int v);
    /// Reads back bit-identical; a NaN reads back as a quiet NaN.
    bool setFloat(const std::string& key, float v);
    /// An empty string is a value like any other: has() is true afterwards (used for presence flags).
    bool setString(const std::string& key, const std::string& v);

    /// No effect if `key` is absent; false only when the store could not write.
    bool remove(const std::string& key);
    /// Removes every key.
    bool clear();
    /// False for a store whose writes last no longer than the process (in memory, or a file that can
    /// only be read, as with a read-only data dir or a full disk at start).
    bool keepsWrites() const;
    /// True when open() could not give the file it was asked for and settings last only this session;
    /// the game tells the player so.
    bool degraded() const { return degraded_; }
    /// All keys in byte order.
    std::vector<std::string> keys() const;

    /// The database file, or ":memory:" for an in-memory store.
    const std::string& path() const { return path_; }

  private:
    struct Impl;
    PrefStore(std::unique_ptr<Impl> impl, std::string path);

    static std::unique_ptr<PrefStore> degradedStore(std::unique_ptr<PrefStore> store);

    std::unique_ptr<Impl> impl_;
    std::string path_;
    bool degraded_ = false;
};

} // namespace destruct
