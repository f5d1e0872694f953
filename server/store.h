// The workshop's storage: accounts, the five map slots of each account, votes and failed logins.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace destruct::server {

inline constexpr int kSlotCount = 5;

struct AccountRow {
    std::int64_t id = 0;
    std::string nickname;
    std::string passHash; // Argon2id string as libsodium writes it
};

struct SlotRow {
    std::string text; // exactly as uploaded
    bool isPublic = false;
    int rating = 0; // sum of the votes, +1 up and -1 down
};

// Which public maps a random-map request draws from.
enum class MapFilter {
    All,     // every public map of other players, oldest publication first
    Best,    // public maps rated above 0, best first
    Unvoted, // public maps the asker has not voted on, newest first
};

struct PublicMap {
    std::int64_t owner = 0;
    int slot = 0;
    std::string ownerName;
    std::string text;
    int rating = 0;
    int ownVote = -1; // the asker's vote as the client keeps it: -1 none, 0 down, 1 up
};

enum class VoteResult { Counted, NoMap, OwnMap };

struct AttemptKey {
    std::string key;
    std::int64_t since = 0; // tries from this Unix millisecond on count
};
struct AttemptCount {
    int count = 0;
    std::int64_t last = 0; // Unix milliseconds of the latest, 0 when none
};
// Whether one more try may be made, given the counts of its keys in order.
using AttemptRule = std::function<bool(const std::vector<AttemptCount>&)>;

// Every back end is safe to call from many request threads at once, commits each write before it
// returns, and keeps nothing in the process that another server process would need.
class Store {
  public:
    virtual ~Store() = default;

    // The new account's id, or nothing when the nickname or its folded form is taken.
    virtual std::optional<std::int64_t> createAccount(const std::string& nickname, const std::string& folded,
                                                      const std::string& passHash) = 0;
    virtual bool foldedTaken(const std::string& folded) = 0;
    virtual std::optional<AccountRow> findAccount(const std::string& nickname) = 0;
    virtual std::int64_t accountCount() = 0;

    virtual std::optional<SlotRow> slot(std::int64_t account, int slot) = 0;
    virtual std::array<bool, kSlotCount> availability(std::int64_t account) = 0;
    // Stores text in the slot (empty text empties it); resetVotes drops the slot's votes.
    virtual void putSlot(std::int64_t account, int slot, const std::string& text, bool resetVotes) = 0;
    // False when the slot holds no map.
    virtual bool setAvailability(std::int64_t account, int slot, bool isPublic) = 0;

    virtual int publicCount() = 0;
    // The public map at position (counted from 0, taken modulo the filter's size) among the maps the
    // filter lets through for asker (-1: nobody logged in); nothing when the filter lets none through.
    virtual std::optional<PublicMap> publicMap(std::int64_t position, MapFilter filter,
                                               std::int64_t asker) = 0;
    // value +1 or -1; replaces the voter's earlier vote on the same map.
    virtual VoteResult vote(std::int64_t voter, std::int64_t owner, int slot, int value) = 0;

    // Counted tries (logins, registrations), by key, at Unix milliseconds. admitAttempt counts each key's
    // tries since its own start and, when allow lets the new one through, records it under every key
    // and returns the new rows' ids, all as one step that no other request or server process can
    // split; nothing when allow refuses. Throws when the try cannot be recorded.
    virtual std::optional<std::vector<std::int64_t>>
    admitAttempt(const std::vector<AttemptKey>& keys, std::int64_t now, const AttemptRule& allow) = 0;
    virtual std::vector<AttemptCount> attempts(const std::vector<AttemptKey>& keys) = 0;
    // Takes back the tries with these ids, and every try under clearKey (when not empty).
    virtual void forgetAttempts(const std::vector<std::int64_t>& ids, const std::string& clearKey) = 0;
    virtual void forgetAttemptsBefore(std::int64_t before) = 0;

    // Runs fn, whose writes may go out as one commit (seeding a fresh store); the default commits
    // each write on its own.
    virtual void batch(const std::function<void()>& fn) { fn(); }
};

// Now as Unix seconds, as the store keeps its times, and in milliseconds, as it keeps counted tries.
std::int64_t unixSeconds();
std::int64_t unixMillis();

// "sqlite:PATH" (or a bare path) or "postgresql://..." / "postgres://..."; throws std::runtime_error
// with the reason when the store cannot be opened or its schema cannot be brought up to date.
std::unique_ptr<Store> openStore(const std::string& url);

} // namespace destruct::server
