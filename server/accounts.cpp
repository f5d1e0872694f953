// Argon2id passwords, the keyed-hash cache of verified pairs and the failed-login limits.
#include "server/accounts.h"

#include "server/nickname_fold.h"
#include "workshop/nickname_rules.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace destruct::server {

namespace {

// Argon2id cost: 19 MiB and two passes, the usual floor for interactive logins; the hash string
// records them, so raising them later keeps old hashes readable.
constexpr unsigned long long kOpsLimit = 2;
// Taken by each hash while it runs, so the number of hashing places bounds the total: 4 places
// need up to 76 MiB.
constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;
constexpr std::size_t kMaxRemembered = 200000;

// Holds one of the hashing places for the duration of a hash.
class HashTurn {
  public:
    // Blocks until a place is free.
    explicit HashTurn(std::counting_semaphore<64>& s) : s_(s) { s_.acquire(); }
    // Also runs when hashing throws, so a failed hash does not keep its place.
    ~HashTurn() { s_.release(); }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;

  private:
    std::counting_semaphore<64>& s_;
};

} // namespace

// The key is already a uniform hash, so its first bytes serve as they are; it must be at least as
// long as a size_t.
std::size_t Accounts::KeyHash::operator()(const Key& k) const {
    std::size_t h;
    std::memcpy(&h, k.data(), sizeof h);
    return h;
}

// The clamp keeps at least one place, as with zero the first hash would wait forever, and at most
// the 64 the semaphore type is declared for.
Accounts::Accounts(Store& store, LoginLimits limits, NicknameRule nicknameRule, int hashThreads)
    : store_(store), limits_(limits), nicknameRule_(std::move(nicknameRule)),
      hashing_(std::clamp(hashThreads, 1, 64)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    // A fresh key for each Accounts object, so cache keys mean nothing outside it.
    randombytes_buf(cacheKey_.data(), cacheKey_.size());
}

Registration Accounts::registerAccount(const std::string& nickname, const std::string& password,
                                       const std::string& address, std::string* problem) {
    std::string why = textUnits(nickname) > kMaxNickname ? "too long" : nicknameRule_(nickname);
    std::string folded = why.empty() ? foldNickname(nickname) : std::string();
    if (why.empty()) why = foldedProblem(folded);
    if (!why.empty()) {
        if (problem) *problem = why;
        return Registration::BadNickname;
    }
    // Counted as the account form counts it, in 16-bit text units.
    if (textUnits(password) < kMinPassword || password.size() > kMaxPassword)
        return Registration::BadPassword;
    if (store_.findAccount(nickname) || store_.foldedTaken(folded)) return Registration::Exists;
    // Counted before the hash, so that a crowd of registrations from one address stops at the limit.
    std::int64_t now = unixMillis();
    auto counted = store_.admitAttempt(
        {{"r:" + address, now - 1000LL * limits_.registrationWindowSeconds}}, now,
        [&](const std::vector<AttemptCount>& c) { return c[0].count < limits_.registrationsPerAddress; });
    if (!counted) return Registration::Limited;
    char hash[crypto_pwhash_STRBYTES];
    {
        HashTurn turn(hashing_);
        if (crypto_pwhash_str(hash, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
            throw std::runtime_error("out of memory while hashing a password");
    }
    auto id = store_.createAccount(nickname, folded, hash);
    if (!id) {
        store_.forgetAttempts(*counted, "");
        return Registration::Exists;
    }
    remember(pairKey(nickname, password), *id);
    return Registration::Registered;
}

Auth Accounts::check(const std::string& nickname, const std::string& password, const std::string& address,
                     std::int64_t* id) {
    std::int64_t now = unixMillis();
    std::vector<AttemptKey> keys = loginKeys(nickname, address, now);
    auto allow = [&](const std::vector<AttemptCount>& counts) { return admits(counts, now); };
    // Limits first: a remembered pair must not tell a guess that it is right while guessing is barred.
    if (!allow(store_.attempts(keys))) return Auth::Limited;
    Key key = pairKey(nickname, password);
    if (recall(key, id)) return Auth::Ok;
    // Counted before it is checked: guesses sent together cannot all pass under the limit, and one that
    // cannot be counted (a full disk) throws here and is never checked.
    auto counted = store_.admitAttempt(keys, now, allow);
    if (!counted) return Auth::Limited;
    forgetOldAttempts(now);
    auto account = store_.findAccount(nickname);
    if (!account) return Auth::NoUser;
    bool ok = false;
    if (password.size() <= kMaxPassword) {
        HashTurn turn(hashing_);
        ok = crypto_pwhash_str_verify(account->passHash.c_str(), password.data(), password.size()) == 0;
    }
    if (!ok) return Auth::WrongPass;
    // A right password takes its try back, and the pair's earlier misses with it.
    store_.forgetAttempts(*counted, keys[1].key);
    remember(key, account->id);
    *id = account->id;
    return Auth::Ok;
}

Accounts::Key Accounts::pairKey(const std::string& nickname, const std::string& password) const {
    Key out;
    crypto_generichash_state state;
    crypto_generichash_init(&state, cacheKey_.data(), cacheKey_.size(), out.size());
    // The length goes in first to mark where the nickname ends. Without it, "ab" with "c" and "a"
    // with "bc" would feed the same bytes and share a key.
    auto n = static_cast<std::uint64_t>(nickname.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&n), sizeof n);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(nickname.data()),
                              nickname.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.data()),
                              password.size());
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

bool Accounts::recall(const Key& key, std::int64_t* id) {
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return false;
    // Expired entries are dropped when met. A hit does not extend the time, so a pair needs a full
    // check again once kRemember has passed.
    if (it->second.until < std::chrono::steady_clock::now()) {
        cache_.erase(it);
        return false;
    }
    *id = it->second.id;
    return true;
}

void Accounts::remember(const Key& key, std::int64_t id) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(cacheMutex_);
    // When full, expired pairs go first; if that frees nothing, the whole cache is emptied. The
    // cost is one Argon2 run at each pair's next login.
    if (cache_.size() >= kMaxRemembered) {
        std::erase_if(cache_, [&](const auto& e) { return e.second.until < now; });
        if (cache_.size() >= kMaxRemembered) cache_.clear();
    }
    cache_[key] = Remembered{id, now + kRemember};
}

// The address's tries and the pair's; the pair is keyed by the folded nickname, so look-alike
// spellings of one name share their count.
std::vector<AttemptKey> Accounts::loginKeys(const std::string& nickname, const std::string& address,
                                            std::int64_t now) const {
    std::int64_t since = now - 1000LL * limits_.windowSeconds;
    return {{"a:" + address, since}, {"p:" + address + "\n" + foldNickname(nickname), since}};
}

bool Accounts::admits(const std::vector<AttemptCount>& counts, std::int64_t now) const {
    const AttemptCount& fromAddress = counts[0];
    const AttemptCount& pair = counts[1];
    if (fromAddress.count >= limits_.perAddress || pair.count >= limits_.perPair) return false;
    if (pair.count < limits_.delayFrom) return true;
    int doublings = std::min(pair.count - limits_.delayFrom, 30);
    std::int64_t delay =
        std::min<std::int64_t>(std::int64_t(1000) << doublings, 1000LL * limits_.maxDelaySeconds);
    return now >= pair.last + delay;
}

void Accounts::forgetOldAttempts(std::int64_t now) {
    // Old tries no longer count; dropping them now and then keeps the table small.
    if (now % 64 == 0)
        store_.forgetAttemptsBefore(
            now - 1000LL * std::max(limits_.windowSeconds, limits_.registrationWindowSeconds));
}

} // namespace destruct::server
