// Argon2id passwords, the keyed-hash cache of verified pairs and the failed-login limits.
#include "server/accounts.h"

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
constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;
constexpr std::size_t kMaxRemembered = 200000;

// Holds one of the hashing places for the duration of a hash.
class HashTurn {
  public:
    explicit HashTurn(std::counting_semaphore<64>& s) : s_(s) { s_.acquire(); }
    ~HashTurn() { s_.release(); }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;

  private:
    std::counting_semaphore<64>& s_;
};

} // namespace

std::size_t Accounts::KeyHash::operator()(const Key& k) const {
    std::size_t h;
    std::memcpy(&h, k.data(), sizeof h);
    return h;
}

Accounts::Accounts(Store& store, LoginLimits limits, NicknameRule nicknameRule, int hashThreads)
    : store_(store), limits_(limits), nicknameRule_(std::move(nicknameRule)),
      hashing_(std::clamp(hashThreads, 1, 64)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    randombytes_buf(cacheKey_.data(), cacheKey_.size());
}

Registration Accounts::registerAccount(const std::string& nickname, const std::string& password,
                                       std::string* problem) {
    std::string why = textUnits(nickname) > kMaxNickname ? "too long" : nicknameRule_(nickname);
    if (!why.empty()) {
        if (problem) *problem = why;
        return Registration::BadNickname;
    }
    // Counted as the account form counts it, in 16-bit text units.
    if (textUnits(password) < kMinPassword || password.size() > kMaxPassword)
        return Registration::BadPassword;
    if (store_.findAccount(nickname)) return Registration::Exists;
    char hash[crypto_pwhash_STRBYTES];
    {
        HashTurn turn(hashing_);
        if (crypto_pwhash_str(hash, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
            throw std::runtime_error("out of memory while hashing a password");
    }
    auto id = store_.createAccount(nickname, hash);
    if (!id) return Registration::Exists;
    remember(pairKey(nickname, password), *id);
    return Registration::Registered;
}

Auth Accounts::check(const std::string& nickname, const std::string& password, const std::string& address,
                     std::int64_t* id) {
    // Limits first: a remembered pair must not let a correct guess through while guessing is barred.
    if (limited(nickname, address)) return Auth::Limited;
    Key key = pairKey(nickname, password);
    if (recall(key, id)) return Auth::Ok;
    auto account = store_.findAccount(nickname);
    if (!account) {
        recordFailure("", address);
        return Auth::NoUser;
    }
    bool ok = false;
    if (password.size() <= kMaxPassword) {
        HashTurn turn(hashing_);
        ok = crypto_pwhash_str_verify(account->passHash.c_str(), password.data(), password.size()) == 0;
    }
    if (!ok) {
        recordFailure(nickname, address);
        return Auth::WrongPass;
    }
    remember(key, account->id);
    *id = account->id;
    return Auth::Ok;
}

Accounts::Key Accounts::pairKey(const std::string& nickname, const std::string& password) const {
    Key out;
    crypto_generichash_state state;
    crypto_generichash_init(&state, cacheKey_.data(), cacheKey_.size(), out.size());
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
    if (cache_.size() >= kMaxRemembered) {
        std::erase_if(cache_, [&](const auto& e) { return e.second.until < now; });
        if (cache_.size() >= kMaxRemembered) cache_.clear();
    }
    cache_[key] = Remembered{id, now + kRemember};
}

bool Accounts::limited(const std::string& nickname, const std::string& address) {
    std::int64_t since = unixSeconds() - limits_.windowSeconds;
    return store_.failuresSince("n:" + nickname, since) >= limits_.perNickname ||
           store_.failuresSince("a:" + address, since) >= limits_.perAddress;
}

void Accounts::recordFailure(const std::string& nickname, const std::string& address) {
    std::int64_t now = unixSeconds();
    if (!nickname.empty()) store_.addFailure("n:" + nickname, now);
    store_.addFailure("a:" + address, now);
    // Old failures no longer count; dropping them now and then keeps the table small.
    if (now % 64 == 0) store_.forgetFailuresBefore(now - limits_.windowSeconds);
}

} // namespace destruct::server
