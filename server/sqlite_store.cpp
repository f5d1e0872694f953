// The SQLite back end: one connection shared under a lock, statements prepared once and reused.
#include "server/sqlite_store.h"

#include "server/schema.h"
#include "server/store_queries.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>

namespace destruct::server {

namespace {

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One use of a prepared statement: binds "$1".."$n" by name, steps, and resets when done.
class Query {
  public:
    Query(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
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
        check(sqlite3_bind_text(stmt_, index(n), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row to read.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    void run() {
        while (step()) {
        }
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

  private:
    int index(int n) const {
        int i = sqlite3_bind_parameter_index(stmt_, ("$" + std::to_string(n)).c_str());
        if (i == 0) throw std::logic_error("sqlite: no parameter $" + std::to_string(n));
        return i;
    }
    void check(int rc) const {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the store " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        migrate();
    }
    ~SqliteStore() override {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    std::optional<std::int64_t> createAccount(const std::string& nickname,
                                              const std::string& passHash) override {
        std::lock_guard lock(mutex_);
        Query q = query(sql::kCreateAccount);
        q.bind(1, nickname).bind(2, passHash).bind(3, nowSeconds());
        if (!q.step()) return std::nullopt;
        std::int64_t id = q.integer(0);
        // The RETURNING row comes before the commit: finishing the statement makes a failed commit
        // (a full disk) an error instead of an account reported made and never kept.
        q.run();
        return id;
    }
    std::optional<AccountRow> findAccount(const std::string& nickname) override {
        std::lock_guard lock(mutex_);
        Query q = query(sql::kFindAccount);
        q.bind(1, nickname);
        if (!q.step()) return std::nullopt;
        return AccountRow{q.integer(0), q.text(1), q.text(2)};
    }
    std::int64_t accountCount() override { return single(sql::kAccountCount); }

    std::optional<SlotRow> slot(std::int64_t account, int slot) override {
        std::lock_guard lock(mutex_);
        Query q = query(sql::kSlot);
        q.bind(1, account).bind(2, slot);
        if (!q.step()) return std::nullopt;
        return SlotRow{q.text(0), q.integer(1) == 1, static_cast<int>(q.integer(2))};
    }
    std::array<bool, kSlotCount> availability(std::int64_t account) override {
        std::lock_guard lock(mutex_);
        std::array<bool, kSlotCount> out{};
        Query q = query(sql::kAvailability);
        q.bind(1, account);
        while (q.step()) {
            auto s = q.integer(0);
            if (s >= 0 && s < kSlotCount) out[static_cast<std::size_t>(s)] = q.integer(1) == 1;
        }
        return out;
    }
    void putSlot(std::int64_t account, int slot, const std::string& text, bool resetVotes) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        {
            if (text.empty() || resetVotes) query(sql::kDeleteVotes).bind(1, account).bind(2, slot).run();
            if (text.empty())
                query(sql::kDeleteSlot).bind(1, account).bind(2, slot).run();
            else
                query(sql::kUpsertSlot)
                    .bind(1, account)
                    .bind(2, slot)
                    .bind(3, text)
                    .bind(4, nowSeconds())
                    .run();
        }
        tx.commit();
    }
    bool setAvailability(std::int64_t account, int slot, bool isPublic) override {
        std::lock_guard lock(mutex_);
        query(sql::kSetPublic)
            .bind(1, account)
            .bind(2, slot)
            .bind(3, isPublic ? 1 : 0)
            .bind(4, nowSeconds())
            .run();
        return sqlite3_changes(db_) > 0;
    }

    int publicCount() override { return static_cast<int>(single(sql::kPublicCount)); }
    std::optional<PublicMap> publicMap(std::int64_t position, MapFilter filter, std::int64_t asker) override {
        const FilterQueries& fq = queriesFor(filter);
        std::lock_guard lock(mutex_);
        Query count = query(fq.count.c_str());
        count.bind(1, asker);
        std::int64_t n = count.step() ? count.integer(0) : 0;
        if (n <= 0) return std::nullopt;
        Query q = query(fq.pick.c_str());
        q.bind(1, asker).bind(2, ((position % n) + n) % n);
        if (!q.step()) return std::nullopt;
        std::optional<int> own;
        if (!q.isNull(5)) own = static_cast<int>(q.integer(5));
        return PublicMap{q.integer(0), static_cast<int>(q.integer(1)), q.text(2),
                         q.text(3),    static_cast<int>(q.integer(4)), clientVote(own)};
    }
    VoteResult vote(std::int64_t voter, std::int64_t owner, int slot, int value) override {
        std::lock_guard lock(mutex_);
        {
            Query q = query(sql::kMapOwner);
            q.bind(1, owner).bind(2, slot);
            if (!q.step()) return VoteResult::NoMap;
        }
        if (voter == owner) return VoteResult::OwnMap;
        query(sql::kVote).bind(1, voter).bind(2, owner).bind(3, slot).bind(4, value).run();
        return VoteResult::Counted;
    }

    int failuresSince(const std::string& key, std::int64_t since) override {
        std::lock_guard lock(mutex_);
        Query q = query(sql::kFailuresSince);
        q.bind(1, key).bind(2, since);
        return q.step() ? static_cast<int>(q.integer(0)) : 0;
    }
    void addFailure(const std::string& key, std::int64_t at) override {
        std::lock_guard lock(mutex_);
        query(sql::kAddFailure).bind(1, key).bind(2, at).run();
    }
    void forgetFailuresBefore(std::int64_t before) override {
        std::lock_guard lock(mutex_);
        query(sql::kForgetFailures).bind(1, before).run();
    }

  private:
    // BEGIN ... COMMIT, or a part of the batch already open; rolled back unless committed.
    class Transaction {
      public:
        explicit Transaction(SqliteStore& s) : s_(s), outer_(!s.inBatch_) {
            if (!outer_) return;
            s_.exec("BEGIN IMMEDIATE");
            s_.inBatch_ = true;
        }
        ~Transaction() {
            if (!outer_ || done_) return;
            s_.inBatch_ = false;
            char* err = nullptr;
            sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, &err);
            sqlite3_free(err);
        }
        void commit() {
            if (!outer_) return;
            s_.exec("COMMIT");
            s_.inBatch_ = false;
            done_ = true;
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

      private:
        SqliteStore& s_;
        bool outer_;
        bool done_ = false;
    };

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
    std::int64_t single(const char* text) {
        std::lock_guard lock(mutex_);
        return singleLocked(text);
    }
    std::int64_t singleLocked(const char* text) {
        Query q = query(text);
        return q.step() ? q.integer(0) : 0;
    }
    void exec(const std::string& text) {
        char* err = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "unknown";
            sqlite3_free(err);
            throw std::runtime_error("sqlite: " + why);
        }
    }
    // Schema steps run in one transaction each, with the version in SQLite's user_version.
    void migrate() {
        const auto& steps = schemaSteps();
        Transaction tx(*this);
        {
            std::size_t version = static_cast<std::size_t>(singleLocked("PRAGMA user_version"));
            for (; version < steps.size(); ++version) {
                std::string step(steps[version]);
                for (std::size_t at; (at = step.find("SERIAL_ID")) != std::string::npos;)
                    step.replace(at, 9, "INTEGER PRIMARY KEY");
                exec(step);
                exec("PRAGMA user_version = " + std::to_string(version + 1));
            }
        }
        tx.commit();
    }

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    bool inBatch_ = false; // writes join the open transaction of batch()
    std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

} // namespace destruct::server
