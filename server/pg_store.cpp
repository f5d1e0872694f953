// The PostgreSQL back end: a small pool of connections, each with every statement prepared.
#include "server/pg_store.h"

#include "server/nickname_fold.h"
#include "server/query_watch.h"
#include "server/schema.h"
#include "server/store_queries.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace destruct::server {

namespace {

// Statement names as each connection prepares them.
struct Named {
    const char* name;
    std::string text;
};
// The one list of statements, built on first use and prepared on each connection the pool opens. A
// name passed to exec_prepared must be here, and the count_ and pick_ names must end in what
// filterName returns.
const std::vector<Named>& statements() {
    static const std::vector<Named> all = {
        {"create_account", sql::kCreateAccount},
        {"find_account", sql::kFindAccount},
        {"account_count", sql::kAccountCount},
        {"slot", sql::kSlot},
        {"availability", sql::kAvailability},
        {"upsert_slot", sql::kUpsertSlot},
        {"delete_slot", sql::kDeleteSlot},
        {"delete_votes", sql::kDeleteVotes},
        {"reset_rating", sql::kResetRating},
        {"recount", sql::kRecount},
        {"fetch_map", sql::kFetchMap},
        {"set_public", sql::kSetPublic},
        {"public_count", sql::kPublicCount},
        {"vote", sql::kVote},
        {"map_owner", sql::kMapOwnerLocked},
        {"folded_taken", sql::kFoldedTaken},
        {"attempts_since", sql::kAttemptsSince},
        {"add_attempt", sql::kAddAttempt},
        {"forget_attempt", sql::kForgetAttempt},
        {"forget_key", sql::kForgetKey},
        {"forget_attempts_before", sql::kForgetAttemptsBefore},
        {"lock_key", sql::kLockKey},
        {"count_all", queriesFor(MapFilter::All).count},
        {"pick_all", queriesFor(MapFilter::All).pick},
        {"count_best", queriesFor(MapFilter::Best).count},
        {"pick_best", queriesFor(MapFilter::Best).pick},
        {"count_unvoted", queriesFor(MapFilter::Unvoted).count},
        {"pick_unvoted", queriesFor(MapFilter::Unvoted).pick},
    };
    return all;
}

// Gives the ending of the prepared statement names: Best leads to "count_best" and "pick_best". A
// new filter needs a case here and both entries in statements().
const char* filterName(MapFilter f) {
    switch (f) {
    case MapFilter::Best:
        return "best";
    case MapFilter::Unvoted:
        return "unvoted";
    case MapFilter::All:
        break;
    }
    return "all";
}

// Brings the schema up to date; the advisory lock keeps processes that start together in turn.
void migrate(pqxx::connection& c) {
    // Everything below is one transaction: if a step throws, the tables, the version and the
    // folded names all go back to what they were.
    pqxx::work w(c);
    // Comes before the version is read. A second process waits here until the first commits, then
    // reads the new version and has no steps left to run. The lock ends with the transaction.
    w.exec("SELECT pg_advisory_xact_lock(7316001)");
    w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    pqxx::result r = w.exec("SELECT version FROM schema_version");
    std::size_t version = 0;
    // The row has to exist, or the UPDATE below would change nothing and the steps would run again
    // at the next start.
    if (r.empty())
        w.exec("INSERT INTO schema_version VALUES (0)");
    else
        version = r[0][0].as<std::size_t>();
    const auto& steps = schemaSteps();
    // `version` is the index of the next step to run: with 3 steps and a stored 1, steps 1 and 2
    // run and 3 is stored.
    for (; version < steps.size(); ++version)
        w.exec(schemaStep(version, "BIGSERIAL PRIMARY KEY"));
    w.exec("UPDATE schema_version SET version = " + std::to_string(steps.size()));
    // Accounts made before nicknames were folded: as the SQLite store does it.
    for (const auto& row : w.exec(sql::kUnfolded)) {
        auto id = row[0].as<std::int64_t>();
        std::string folded = foldNickname(row[1].as<std::string>());
        // Of two old accounts with look-alike names the first keeps the plain folded form, and the
        // later one gets a control character and its own id added, as in "alice", \x01, "42". Each
        // row sees the names set by the rows before it, since all share this transaction.
        if (!w.exec_params(sql::kFoldedTaken, folded).empty()) folded += "\x01" + std::to_string(id);
        w.exec_params(sql::kSetFolded, id, folded);
    }
    w.commit();
}

// Returns one count for each key, in the order of `keys`. exec_prepared1 throws unless exactly one
// row comes back, so the query has to yield a row even for a key without attempts.
std::vector<AttemptCount> countAttempts(pqxx::work& w, const std::vector<AttemptKey>& keys) {
    std::vector<AttemptCount> out;
    for (const auto& k : keys) {
        pqxx::row r = w.exec_prepared1("attempts_since", k.key, k.since);
        out.push_back({r[0].as<int>(), r[1].as<std::int64_t>()});
    }
    return out;
}

// Each operation is a function handed to write(), which lends it a pooled connection inside a
// transaction and commits afterwards. Several threads may call at once; up to kPoolSize of them
// work at the same time and the rest wait in acquire(). Database errors reach the caller as
// exceptions, while a row that is not there becomes nullopt or false.
class PgStore final : public Store {
  public:
    // Connecting here makes a wrong address or a failed migration surface at startup. migrate
    // comes before prepare because PostgreSQL checks a statement against the tables when it is
    // prepared. This connection is the 1 that open_ starts from.
    explicit PgStore(std::string url) : url_(std::move(url)) {
        auto first = connect();
        migrate(*first);
        prepare(*first);
        idle_.push_back(std::move(first));
    }

    std::optional<std::int64_t> createAccount(const std::string& nickname, const std::string& folded,
                                              const std::string& passHash) override {
        return write([&](pqxx::work& w) -> std::optional<std::int64_t> {
            // The values follow the numbering in the SQL, so `folded` goes last, unlike in this
            // method's own parameters.
            pqxx::result r = w.exec_prepared("create_account", nickname, passHash, unixSeconds(), folded);
            if (r.empty()) return std::nullopt;
            return r[0][0].as<std::int64_t>();
        });
    }
    bool foldedTaken(const std::string& folded) override {
        // Reads go through write() as well, for its pooled connection, time limits and handling of
        // broken links.
        return write([&](pqxx::work& w) { return !w.exec_prepared("folded_taken", folded).empty(); });
    }
    std::optional<AccountRow> findAccount(const std::string& nickname) override {
        return write([&](pqxx::work& w) -> std::optional<AccountRow> {
            pqxx::result r = w.exec_prepared("find_account", nickname);
            if (r.empty()) return std::nullopt;
            return AccountRow{r[0][0].as<std::int64_t>(), r[0][1].as<std::string>(),
                              r[0][2].as<std::string>()};
        });
    }
    std::int64_t accountCount() override {
        return write([&](pqxx::work& w) { return w.exec_prepared1("account_count")[0].as<std::int64_t>(); });
    }

    std::optional<SlotRow> slot(std::int64_t account, int slot) override {
        return write([&](pqxx::work& w) -> std::optional<SlotRow> {
            pqxx::result r = w.exec_prepared("slot", account, slot);
            if (r.empty()) return std::nullopt;
            return SlotRow{r[0][0].as<std::string>(), r[0][1].as<int>() == 1, r[0][2].as<int>()};
        });
    }
    std::array<bool, kSlotCount> availability(std::int64_t account) override {
        return write([&](pqxx::work& w) {
            // Starts all false, so a slot without a row counts as not public.
            std::array<bool, kSlotCount> out{};
            for (const auto& row : w.exec_prepared("availability", account)) {
                int s = row[0].as<int>();
                if (s >= 0 && s < kSlotCount) out[static_cast<std::size_t>(s)] = row[1].as<int>() == 1;
            }
            return out;
        });
    }
    void putSlot(std::int64_t account, int slot, const std::string& text, bool resetVotes) override {
        write([&](pqxx::work& w) {
            // Empty text deletes the votes and then the slot. Text with resetVotes deletes the
            // votes, stores the text and resets the rating. Text alone is just stored. One
            // transaction holds the steps, so nobody sees a new map with half of its old votes
            // gone.
            if (text.empty() || resetVotes) w.exec_prepared("delete_votes", account, slot);
            if (text.empty())
                w.exec_prepared("delete_slot", account, slot);
            else
                w.exec_prepared("upsert_slot", account, slot, text, unixSeconds());
            if (!text.empty() && resetVotes) w.exec_prepared("reset_rating", account, slot);
            // A dummy value: write() keeps the function's result in a variable, which cannot be
            // void.
            return 0;
        });
    }
    bool setAvailability(std::int64_t account, int slot, bool isPublic) override {
        return write([&](pqxx::work& w) {
            // No affected row means there was no such slot to change, which the caller gets as
            // false.
            return w.exec_prepared("set_public", account, slot, isPublic ? 1 : 0, unixSeconds())
                       .affected_rows() > 0;
        });
    }

    int publicCount() override {
        return write([&](pqxx::work& w) { return w.exec_prepared1("public_count")[0].as<int>(); });
    }
    std::optional<PublicMap> publicMap(std::int64_t position, MapFilter filter, std::int64_t asker) override {
        std::string name = filterName(filter);
        return write([&](pqxx::work& w) -> std::optional<PublicMap> {
            auto n = w.exec_prepared1("count_" + name, asker)[0].as<std::int64_t>();
            if (n <= 0) return std::nullopt;
            // Wraps any position into 0 to n - 1. The second % is there because C++ keeps the sign
            // of the dividend: with n = 5, position 7 gives 2, and -1 gives -1, then 4, then 4.
            pqxx::result pick = w.exec_prepared("pick_" + name, asker, ((position % n) + n) % n);
            // Another transaction can commit between these statements, so the map counted a moment
            // ago may be gone by now; the same holds for the fetch below.
            if (pick.empty()) return std::nullopt;
            auto owner = pick[0][0].as<std::int64_t>();
            int slot = pick[0][1].as<int>();
            pqxx::result r = w.exec_prepared("fetch_map", owner, slot, asker);
            if (r.empty()) return std::nullopt;
            const auto& row = r[0];
            std::optional<int> own;
            // A null column means the asker has not voted on this map; clientVote then gets an
            // empty optional.
            if (!row[3].is_null()) own = row[3].as<int>();
            return PublicMap{
                owner,          slot, row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<int>(),
                clientVote(own)};
        });
    }
    VoteResult vote(std::int64_t voter, std::int64_t owner, int slot, int value) override {
        return write([&](pqxx::work& w) {
            // Existence is checked first, so voting on a missing map of one's own gives NoMap and
            // not OwnMap.
            if (w.exec_prepared("map_owner", owner, slot).empty()) return VoteResult::NoMap;
            if (voter == owner) return VoteResult::OwnMap;
            w.exec_prepared("vote", voter, owner, slot, value);
            // Runs after the vote is written and in the same transaction, so the vote and the
            // map's total are committed together or not at all.
            w.exec_prepared("recount", owner, slot);
            return VoteResult::Counted;
        });
    }

    std::optional<std::vector<std::int64_t>>
    admitAttempt(const std::vector<AttemptKey>& keys, std::int64_t now, const AttemptRule& allow) override {
        return write([&](pqxx::work& w) -> std::optional<std::vector<std::int64_t>> {
            // Each key's turn, taken in one order everywhere so that two tries never wait on each other.
            std::vector<std::string> order;
            // Only this copy is sorted; counting and adding go by `keys`, so the counts given to
            // `allow` and the ids returned keep the caller's order.
            for (const auto& k : keys)
                order.push_back(k.key);
            std::sort(order.begin(), order.end());
            for (const auto& key : order)
                w.exec_prepared("lock_key", key);
            // Counting has to come after the locks: two tries that counted at the same time could
            // both find the last place free. A refused try adds no attempts.
            if (!allow(countAttempts(w, keys))) return std::nullopt;
            std::vector<std::int64_t> ids;
            for (const auto& k : keys)
                ids.push_back(w.exec_prepared1("add_attempt", k.key, now)[0].as<std::int64_t>());
            return ids;
        });
    }
    std::vector<AttemptCount> attempts(const std::vector<AttemptKey>& keys) override {
        // Takes no key locks, so the numbers may be out of date by the time the caller reads them;
        // a decision that must hold belongs in admitAttempt.
        return write([&](pqxx::work& w) { return countAttempts(w, keys); });
    }
    void forgetAttempts(const std::vector<std::int64_t>& ids, const std::string& clearKey) override {
        write([&](pqxx::work& w) {
            for (std::int64_t id : ids)
                w.exec_prepared("forget_attempt", id);
            // An empty clearKey means that just the listed ids go. Otherwise the key's attempts go
            // in the same transaction.
            if (!clearKey.empty()) w.exec_prepared("forget_key", clearKey);
            return 0;
        });
    }
    void forgetAttemptsBefore(std::int64_t before) override {
        write([&](pqxx::work& w) {
            w.exec_prepared("forget_attempts_before", before);
            return 0;
        });
    }

  private:
    // Counts connections in use as well as idle ones, so a ninth request at the same moment waits.
    static constexpr std::size_t kPoolSize = 8;
    // Shorter than the limit on the whole transaction, so that the database gets to end a slow
    // query first. Two statements of 4.5 seconds each stay under this one but together pass the 8
    // seconds below.
    static constexpr std::chrono::milliseconds kStatementTimeout{5000};
    // A request's whole transaction on one connection.
    static constexpr std::chrono::milliseconds kRoundTripLimit{8000};

    // Every connection bounds each statement on the database's side and probes an idle link, so a
    // query on a live database ends at the statement timeout and a dead peer is noticed; the watch
    // ends what neither can (a database that takes the bytes and never answers).
    std::unique_ptr<pqxx::connection> connect() {
        auto c = std::make_unique<pqxx::connection>(withKeepalive(url_));
        // A nontransaction runs SET directly on the session, so it holds for each later
        // transaction and no rollback undoes it. PostgreSQL reads the bare number as milliseconds.
        pqxx::nontransaction n(*c);
        n.exec("SET statement_timeout = " + std::to_string(kStatementTimeout.count()));
        n.commit();
        return c;
    }
    // TCP keepalive (and a limit on unacknowledged data) unless the URL sets its own.
    static std::string withKeepalive(const std::string& url) {
        // Any mention of keepalives, keepalives_idle included, leaves the whole URL as the
        // operator wrote it, without tcp_user_timeout either.
        if (url.find("keepalives") != std::string::npos) return url;
        // A silent peer on an idle link is given up after about 10 + 3 * 5 = 25 seconds;
        // tcp_user_timeout is in milliseconds.
        std::string extra =
            "keepalives=1&keepalives_idle=10&keepalives_interval=5&keepalives_count=3&tcp_user_timeout=" +
            std::to_string(kRoundTripLimit.count());
        return url + (url.find('?') == std::string::npos ? "?" : "&") + extra;
    }
    // An idle connection has nothing to read unless the server hung up on it (a restart, an operator
    // ending sessions); such a one would fail the next request, so it is dropped before use.
    static bool closedByServer(pqxx::connection& c) {
        pollfd p{c.sock(), POLLIN, 0};
        // With a timeout of 0 poll answers at once, and 0 means nothing is waiting. Anything else,
        // a poll error included, counts as closed, which costs no more than a new connection.
        return p.fd < 0 || poll(&p, 1, 0) != 0;
    }
    static void prepare(pqxx::connection& c) {
        // Prepared statements belong to one session, so each new connection needs them all again.
        for (const auto& s : statements())
            c.prepare(s.name, s.text);
    }

    // Runs fn in a transaction on a pooled connection and commits; a connection that broke is
    // dropped, and the next call opens a fresh one.
    template <class Fn> std::invoke_result_t<Fn&, pqxx::work&> write(Fn&& fn) {
        std::unique_ptr<pqxx::connection> c = acquire();
        try {
            // Declared before the transaction and so destroyed after it: when fn throws, the
            // rollback still runs under the watch. `c` lives outside the try, so the watch has let
            // go of the socket before a broken connection closes it.
            QueryWatch::Watched watched(watch_, c->sock());
            pqxx::work w(*c);
            auto result = fn(w);
            w.commit();
            release(std::move(c));
            return result;
        } catch (const pqxx::broken_connection&) {
            // Gives up the place in the pool; the connection itself closes when `c` goes out of
            // scope.
            forget();
            throw;
        } catch (...) {
            // The error was about the statement or came from fn, not the link. Leaving the try
            // block has already rolled the transaction back, so the connection can serve the next
            // caller.
            release(std::move(c));
            throw;
        }
    }
    std::unique_ptr<pqxx::connection> acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < kPoolSize; });
        // Tries the most recently returned connection first and drops dead ones until one is
        // usable. If none is left, the drops have made room: with 8 open and 2 idle, both dead,
        // open_ falls to 6 and the new connection makes it 7.
        while (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            if (!closedByServer(*c)) return c;
            --open_;
        }
        // The place is taken before the lock is released, so threads connecting at the same time
        // cannot go over kPoolSize together. Connecting is slow and must not keep others from
        // returning connections.
        ++open_;
        lock.unlock();
        try {
            auto c = connect();
            prepare(*c);
            return c;
        } catch (...) {
            // Gives the reserved place back, or each failed connect would shrink the pool for
            // good. forget() locks mutex_ itself, so the lock has to be released by now.
            forget();
            throw;
        }
    }
    void release(std::unique_ptr<pqxx::connection> c) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        freed_.notify_one();
    }
    void forget() {
        std::lock_guard lock(mutex_);
        --open_;
        freed_.notify_one();
    }

    std::string url_;
    QueryWatch watch_{kRoundTripLimit};
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    // Idle connections, those in use and those being opened. Guarded by mutex_, as idle_ is.
    std::size_t open_ = 1;
};

} // namespace

std::unique_ptr<Store> openPgStore(const std::string& url) {
    // A database that takes the connection and then never answers would hold the request that opens a
    // pooled connection for as long as the system keeps the socket; an operator's own PGCONNECT_TIMEOUT
    // or connect_timeout in the address still wins.
    setenv("PGCONNECT_TIMEOUT", "5", 0);
    return std::make_unique<PgStore>(url);
}

} // namespace destruct::server
