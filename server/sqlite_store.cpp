// The SQLite back end: a few connections so that reads run side by side, one writer at a time.
#include "server/sqlite_store.h"

#include "server/nickname_fold.h"
#include "server/schema.h"
#include "server/store_queries.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace destruct::server {

namespace {

// One use of a prepared statement: binds "$1".."$n" by name, steps, and resets when done.
class Query {
  public:
    // The statement belongs to the Connection's cache, not to the Query. Two live Queries for the
    // same text on one connection would share it and disturb each other, so let one end before
    // asking for the next.
    Query(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    // Without the reset, a SELECT left on a row would keep its read transaction open after the
    // connection goes back to the pool, and the next use could not bind.
    ~Query() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int n, std::int64_t v) {
        check(sqlite3_bind_int64(stmt_, index(n), v));
        return *this;
    }
    Query& bind(int n, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be a temporary that is gone
        // before step().
        check(sqlite3_bind_text(stmt_, index(n), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row to read.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Any other result, a lock timeout included, is thrown; inside write() that unwinds the
        // Transaction and rolls it back.
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    void run() {
        while (step()) {
        }
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string text(int col) const {
        // The text is fetched before its length, because sqlite3_column_bytes counts the form the
        // last conversion left. NULL reads as an empty string; use isNull() where the two must
        // differ.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

  private:
    int index(int n) const {
        // SQLite numbers named parameters by first appearance, not by their digits. In kSetFolded,
        // "folded = $2 WHERE id = $1" puts $2 at position 1 and $1 at position 2, so binding by n
        // directly would swap them. Position 0 means the query has no such name.
        int i = sqlite3_bind_parameter_index(stmt_, ("$" + std::to_string(n)).c_str());
        if (i == 0)
            throw std::logic_error("sqlite: no parameter $" + std::to_string(n) + " in " +
                                   sqlite3_sql(stmt_));
        return i;
    }
    void check(int rc) const {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// One connection with its prepared statements.
class Connection {
  public:
    // NOMUTEX drops SQLite's own lock on the connection, so only one thread may use it at a time;
    // Lease sees to that by taking it out of the pool.
    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still leaves a handle, which carries the error text and has to
            // be closed here, since the destructor does not run when the constructor throws.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the store " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        // Reads go through a memory map and a larger page cache: the store is read far more than written.
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
             "PRAGMA mmap_size=268435456; PRAGMA cache_size=-8192;");
    }
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    ~Connection() {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Compiles a text on its first use and keeps it for the connection's life, so pass only a
    // fixed set of texts with values bound, never texts built per request.
    Query query(const char* text) {
        auto it = statements_.find(text);
        if (it == statements_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
            it = statements_.emplace(text, stmt).first;
        }
        return Query(db_, it->second);
    }
    // The first column of the first row, or 0 when there is no row.
    std::int64_t single(const char* text) {
        Query q = query(text);
        return q.step() ? q.integer(0) : 0;
    }
    // Takes several statements separated by semicolons, as the schema steps need, but binds
    // nothing. The error text is SQLite's allocation, so it is copied and then freed.
    void exec(const std::string& text) {
        char* err = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "unknown";
            sqlite3_free(err);
            throw std::runtime_error("sqlite: " + why);
        }
    }
    int changes() const { return sqlite3_changes(db_); }

    bool inTransaction = false; // a batch holds this connection's transaction open

  private:
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// BEGIN ... COMMIT on a connection, or a part of the batch already open there; rolled back unless
// committed.
class Transaction {
  public:
    // IMMEDIATE takes the write lock at the start, so a body that reads first and writes later
    // cannot find that another writer has changed the data in between. Inside a batch outer_ is
    // false, and commit() and the destructor then leave the ending to the batch.
    explicit Transaction(Connection& c) : c_(c), outer_(!c.inTransaction) {
        if (!outer_) return;
        c_.exec("BEGIN IMMEDIATE");
        c_.inTransaction = true;
    }
    ~Transaction() {
        if (!outer_ || done_) return;
        // Cleared before the rollback, so that even if it throws, the next Transaction on this
        // pooled connection issues its own BEGIN.
        c_.inTransaction = false;
        try {
            c_.exec("ROLLBACK");
        } catch (const std::exception&) {
            // The failed statement ended the transaction already.
        }
    }
    void commit() {
        if (!outer_) return;
        // If COMMIT throws, done_ is still false and the destructor rolls back.
        c_.exec("COMMIT");
        c_.inTransaction = false;
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Connection& c_;
    bool outer_;
    bool done_ = false;
};

// Each Store call runs its queries through read() or write(). A read borrows any pooled
// connection; a write first takes the process-wide writer's turn and then wraps its body in a
// Transaction. Calls made from inside batch() on the same thread use the batch's connection
// instead, so they see its uncommitted rows and stand or fall with it.
class SqliteStore final : public Store {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {
        auto first = std::make_unique<Connection>(path_);
        migrate(*first);
        idle_.push_back(std::move(first));
    }

    std::optional<std::int64_t> createAccount(const std::string& nickname, const std::string& folded,
                                              const std::string& passHash) override {
        return write([&](Connection& c) -> std::optional<std::int64_t> {
            Query q = c.query(sql::kCreateAccount);
            q.bind(1, nickname).bind(2, passHash).bind(3, unixSeconds()).bind(4, folded);
            // ON CONFLICT DO NOTHING returns no row, so a clash shows up as an empty first step
            // and not as an error.
            if (!q.step()) return std::nullopt;
            std::int64_t id = q.integer(0);
            // The RETURNING row comes before the commit: finishing the statement makes a failed commit
            // (a full disk) an error instead of an account reported made and never kept.
            q.run();
            return id;
        });
    }
    bool foldedTaken(const std::string& folded) override {
        return read([&](Connection& c) {
            Query q = c.query(sql::kFoldedTaken);
            q.bind(1, folded);
            return q.step();
        });
    }
    std::optional<AccountRow> findAccount(const std::string& nickname) override {
        return read([&](Connection& c) -> std::optional<AccountRow> {
            Query q = c.query(sql::kFindAccount);
            q.bind(1, nickname);
            if (!q.step()) return std::nullopt;
            return AccountRow{q.integer(0), q.text(1), q.text(2)};
        });
    }
    std::int64_t accountCount() override {
        return read([&](Connection& c) { return c.single(sql::kAccountCount); });
    }

    std::optional<SlotRow> slot(std::int64_t account, int slot) override {
        return read([&](Connection& c) -> std::optional<SlotRow> {
            Query q = c.query(sql::kSlot);
            q.bind(1, account).bind(2, slot);
            if (!q.step()) return std::nullopt;
            return SlotRow{q.text(0), q.integer(1) == 1, static_cast<int>(q.integer(2))};
        });
    }
    std::array<bool, kSlotCount> availability(std::int64_t account) override {
        return read([&](Connection& c) {
            // Slots with no map have no row and stay false.
            std::array<bool, kSlotCount> out{};
            Query q = c.query(sql::kAvailability);
            q.bind(1, account);
            while (q.step()) {
                auto s = q.integer(0);
                if (s >= 0 && s < kSlotCount) out[static_cast<std::size_t>(s)] = q.integer(1) == 1;
            }
            return out;
        });
    }
    // An empty text deletes the map. Otherwise a new map starts private, while an existing one
    // changes only its text and keeps its public flag and publishing time.
    void putSlot(std::int64_t account, int slot, const std::string& text, bool resetVotes) override {
        write([&](Connection& c) {
            if (text.empty() || resetVotes) c.query(sql::kDeleteVotes).bind(1, account).bind(2, slot).run();
            if (text.empty()) {
                c.query(sql::kDeleteSlot).bind(1, account).bind(2, slot).run();
            } else {
                c.query(sql::kUpsertSlot)
                    .bind(1, account)
                    .bind(2, slot)
                    .bind(3, text)
                    .bind(4, unixSeconds())
                    .run();
                // The rating column is a stored total, so it has to be zeroed along with the votes
                // it sums.
                if (resetVotes) c.query(sql::kResetRating).bind(1, account).bind(2, slot).run();
            }
            // write() keeps the body's result in a variable, so the body cannot return void.
            return 0;
        });
    }
    bool setAvailability(std::int64_t account, int slot, bool isPublic) override {
        return write([&](Connection& c) {
            c.query(sql::kSetPublic)
                .bind(1, account)
                .bind(2, slot)
                .bind(3, isPublic ? 1 : 0)
                .bind(4, unixSeconds())
                .run();
            // The update matches the row even when the flag already has that value, so false means
            // the slot holds no map. The publishing time moves only on a change from private to
            // public.
            return c.changes() > 0;
        });
    }

    int publicCount() override {
        return read([&](Connection& c) { return static_cast<int>(c.single(sql::kPublicCount)); });
    }
    std::optional<PublicMap> publicMap(std::int64_t position, MapFilter filter, std::int64_t asker) override {
        const FilterQueries& fq = queriesFor(filter);
        return read([&](Connection& c) -> std::optional<PublicMap> {
            // This statement stays on its row until the lambda returns, which keeps one read
            // transaction open: the pick and the fetch below see the same data that was counted.
            Query count = c.query(fq.count.c_str());
            count.bind(1, asker);
            std::int64_t n = count.step() ? count.integer(0) : 0;
            if (n <= 0) return std::nullopt;
            Query pick = c.query(fq.pick.c_str());
            // Wraps any position into 0..n-1. The extra + n is for negatives, whose remainder is
            // negative in C++: with n = 5, -1 gives -1, then 4; 7 gives 2, then 7, then 2.
            pick.bind(1, asker).bind(2, ((position % n) + n) % n);
            if (!pick.step()) return std::nullopt;
            std::int64_t owner = pick.integer(0);
            int slot = static_cast<int>(pick.integer(1));
            Query q = c.query(sql::kFetchMap);
            q.bind(1, owner).bind(2, slot).bind(3, asker);
            if (!q.step()) return std::nullopt;
            std::optional<int> own;
            if (!q.isNull(3)) own = static_cast<int>(q.integer(3));
            return PublicMap{owner,          slot, q.text(0), q.text(1), static_cast<int>(q.integer(2)),
                             clientVote(own)};
        });
    }
    VoteResult vote(std::int64_t voter, std::int64_t owner, int slot, int value) override {
        return write([&](Connection& c) {
            {
                // Only public maps are found, so voting on one's own private map answers NoMap
                // rather than OwnMap.
                Query q = c.query(sql::kMapOwner);
                q.bind(1, owner).bind(2, slot);
                if (!q.step()) return VoteResult::NoMap;
            }
            if (voter == owner) return VoteResult::OwnMap;
            // A second vote by the same voter replaces the first, and the recount sums afresh: a
            // lone +1 changed to -1 takes the rating from 1 to -1.
            c.query(sql::kVote).bind(1, voter).bind(2, owner).bind(3, slot).bind(4, value).run();
            c.query(sql::kRecount).bind(1, owner).bind(2, slot).run();
            return VoteResult::Counted;
        });
    }

    std::optional<std::vector<std::int64_t>>
    admitAttempt(const std::vector<AttemptKey>& keys, std::int64_t now, const AttemptRule& allow) override {
        // Writes take turns, so counting and recording in one write cannot be split.
        return write([&](Connection& c) -> std::optional<std::vector<std::int64_t>> {
            // All keys are counted before any is recorded, so a refused attempt adds nothing to
            // any of them. The ids returned are what forgetAttempts() needs to take the attempt
            // back.
            if (!allow(countAttempts(c, keys))) return std::nullopt;
            std::vector<std::int64_t> ids;
            for (const auto& k : keys) {
                Query q = c.query(sql::kAddAttempt);
                q.bind(1, k.key).bind(2, now);
                if (q.step()) ids.push_back(q.integer(0));
                q.run();
            }
            return ids;
        });
    }
    std::vector<AttemptCount> attempts(const std::vector<AttemptKey>& keys) override {
        return read([&](Connection& c) { return countAttempts(c, keys); });
    }
    void forgetAttempts(const std::vector<std::int64_t>& ids, const std::string& clearKey) override {
        write([&](Connection& c) {
            for (std::int64_t id : ids)
                c.query(sql::kForgetAttempt).bind(1, id).run();
            if (!clearKey.empty()) c.query(sql::kForgetKey).bind(1, clearKey).run();
            return 0;
        });
    }
    void forgetAttemptsBefore(std::int64_t before) override {
        write([&](Connection& c) {
            c.query(sql::kForgetAttemptsBefore).bind(1, before).run();
            return 0;
        });
    }
    void batch(const std::function<void()>& fn) override {
        // fn runs on this thread, which is how its store calls find the batch's connection. It
        // must not call batch() again, as the writer's mutex is not recursive. On leaving, the
        // transaction ends first, then the connection returns to the pool, then the next writer
        // gets its turn.
        std::lock_guard writing(writer_);
        Lease lease(*this);
        Transaction tx(*lease);
        batchConnection_ = &*lease;
        try {
            fn();
        } catch (...) {
            // The pointer must not outlive the lease. Rethrowing skips commit(), so tx rolls
            // everything back.
            batchConnection_ = nullptr;
            throw;
        }
        batchConnection_ = nullptr;
        tx.commit();
    }

  private:
    // The writer's connection counts too: with all 8 in use, a ninth caller waits in acquire().
    static constexpr std::size_t kPoolSize = 8;

    // A pooled connection for the length of one call.
    class Lease {
      public:
        explicit Lease(SqliteStore& s) : s_(s), c_(s.acquire()) {}
        ~Lease() { s_.release(std::move(c_)); }
        Connection& operator*() { return *c_; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

      private:
        SqliteStore& s_;
        std::unique_ptr<Connection> c_;
    };

    template <class Fn> std::invoke_result_t<Fn&, Connection&> read(Fn&& fn) {
        // held() is tested first, so other threads never touch batchConnection_; they read the
        // last committed data through the pool.
        if (writer_.held() && batchConnection_) return fn(*batchConnection_);
        Lease lease(*this);
        return fn(*lease);
    }
    // Writes take turns in the process, so they never wait on SQLite's own busy loop.
    template <class Fn> std::invoke_result_t<Fn&, Connection&> write(Fn&& fn) {
        // Taking the writer's turn again here would block the thread on itself, and the commit
        // belongs to the batch.
        if (writer_.held() && batchConnection_) return fn(*batchConnection_);
        std::lock_guard writing(writer_);
        Lease lease(*this);
        Transaction tx(*lease);
        auto result = fn(*lease);
        tx.commit();
        return result;
    }

    std::unique_ptr<Connection> acquire() {
        std::unique_lock lock(mutex_);
        // Waits until a connection is idle or there is room for another. The place is claimed in
        // open_ under the lock, but the slow opening happens outside it: at 7 open, one caller
        // raises the count to 8 and the next already waits.
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < kPoolSize; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        ++open_;
        lock.unlock();
        try {
            return std::make_unique<Connection>(path_);
        } catch (...) {
            std::lock_guard relock(mutex_);
            // A failed opening gives its place back and wakes a waiter, which may then try to open
            // one itself.
            --open_;
            freed_.notify_one();
            throw;
        }
    }
    void release(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        freed_.notify_one();
    }

    // One entry per key, in the order of keys, each counted from that key's own since, inclusive.
    static std::vector<AttemptCount> countAttempts(Connection& c, const std::vector<AttemptKey>& keys) {
        std::vector<AttemptCount> out;
        for (const auto& k : keys) {
            Query q = c.query(sql::kAttemptsSince);
            q.bind(1, k.key).bind(2, k.since);
            if (q.step())
                out.push_back({static_cast<int>(q.integer(0)), q.integer(1)});
            else
                out.push_back({});
        }
        return out;
    }

    // Schema steps run in one transaction, with the version in SQLite's user_version.
    static void migrate(Connection& c) {
        const auto& steps = schemaSteps();
        Transaction tx(c);
        // The version is the number of steps already applied: a new store reads 0 and runs both, a
        // store at 1 runs only the second. It is read inside the transaction, so a second process
        // starting at the same time waits and then finds the work done.
        auto version = static_cast<std::size_t>(c.single("PRAGMA user_version"));
        for (; version < steps.size(); ++version) {
            c.exec(schemaStep(version, "INTEGER PRIMARY KEY"));
            c.exec("PRAGMA user_version = " + std::to_string(version + 1));
        }
        // Runs at every start, but picks only accounts whose folded form is still NULL.
        fillFolded(c);
        tx.commit();
    }
    // Accounts made before nicknames were folded get their folded form; of two that fold alike, the
    // later keeps its own unique stand-in (a control character never in a nickname) and logs in as
    // before, while the name stays taken for new accounts.
    static void fillFolded(Connection& c) {
        // The rows are collected first, so that the SELECT is finished before the updates change
        // the column it filters on.
        std::vector<std::pair<std::int64_t, std::string>> rows;
        {
            Query q = c.query(sql::kUnfolded);
            while (q.step())
                rows.emplace_back(q.integer(0), q.text(1));
        }
        for (const auto& [id, nickname] : rows) {
            std::string folded = foldNickname(nickname);
            Query taken = c.query(sql::kFoldedTaken);
            taken.bind(1, folded);
            // If account 12 folds to a form already taken, it stores that form, then \x01, then
            // 12. Each update is visible to the next check, so clashes within this list are caught
            // too.
            if (taken.step()) folded += "\x01" + std::to_string(id);
            c.query(sql::kSetFolded).bind(1, id).bind(2, folded).run();
        }
    }

    // The writers' turn, which knows whether the calling thread holds it (for batch()).
    class WriterTurn {
      public:
        void lock() {
            mutex_.lock();
            // Set after locking and cleared before unlocking, so held() is true only for the
            // thread that has the turn. The default id matches no running thread.
            owner_ = std::this_thread::get_id();
        }
        void unlock() {
            owner_ = std::thread::id();
            mutex_.unlock();
        }
        bool held() const { return owner_ == std::this_thread::get_id(); }

      private:
        std::mutex mutex_;
        std::atomic<std::thread::id> owner_{};
    };

    std::string path_;
    WriterTurn writer_;
    Connection* batchConnection_ = nullptr; // only read by the thread that holds writer_
    // Guards idle_ and open_.
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // Starts at 1 for the connection the constructor opens itself; release() does not lower it,
    // since an idle connection is still open.
    std::size_t open_ = 1;
};

} // namespace

// The store holds password hashes: its folder is made for the owner only, and the file is made (or
// kept) owner-only before SQLite opens it; SQLite gives its -wal and -shm files the same mode.
void prepareStoreFile(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (!ec) chmod(dir.c_str(), 0700);
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return; // SQLite says why when it opens the file
    // The mode given to open() applies only when it creates the file; this covers one that already
    // existed.
    fchmod(fd, 0600);
    // Closed before SQLite opens the file: on POSIX systems, closing any descriptor of a file
    // drops the locks the process holds on it.
    close(fd);
    // These exist only if an earlier run left them; chmod on a missing one fails and is ignored.
    for (const char* side : {"-wal", "-shm"})
        chmod((path + side).c_str(), 0600);
}

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    prepareStoreFile(path);
    return std::make_unique<SqliteStore>(path);
}

} // namespace destruct::server
