// Accounts: registration, and the password check every request makes, with its cache and its limits.
#pragma once

#include "server/store.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace destruct::server {

// Login tries are counted before they are checked, per address and per pair of address and nickname:
// a guesser is slowed and then stopped, while the owner on another address logs in as ever.
struct LoginLimits {
    int perPair = 10;    // failed tries of one nickname from one address within the window
    int perAddress = 60; // failed tries from one address within the window
    int windowSeconds = 15 * 60;
    int delayFrom = 3;        // from this many failed tries of a pair on, each next one waits 1 s,
    int maxDelaySeconds = 60; // then 2 s, 4 s... after the latest, at most this long
    int registrationsPerAddress = 10;
    int registrationWindowSeconds = 60 * 60;
};

enum class Auth { Ok, NoUser, WrongPass, Limited };
enum class Registration { Registered, Exists, BadNickname, BadPassword, Limited };

// "" when a nickname may be registered, otherwise the reason.
using NicknameRule = std::function<std::string(std::string_view)>;

class Accounts {
  public:
    static constexpr std::size_t kMinPassword = 6;
    static constexpr std::size_t kMaxPassword = 1024;
    static constexpr std::size_t kMaxNickname = 64; // 16-bit units, as the account form counts
    static constexpr auto kRemember = std::chrono::minutes(5);

    Accounts(Store& store, LoginLimits limits, NicknameRule nicknameRule, int hashThreads);

    // Nicknames that fold alike (see nickname_fold.h) are one name.
    Registration registerAccount(const std::string& nickname, const std::string& password,
                                 const std::string& address, std::string* problem);
    // Checks a (nickname, password) pair from address; on Ok, id is the account's.
    Auth check(const std::string& nickname, const std::string& password, const std::string& address,
               std::int64_t* id);

  private:
    using Key = std::array<unsigned char, 32>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Remembered {
        std::int64_t id;
        std::chrono::steady_clock::time_point until;
    };

    Key pairKey(const std::string& nickname, const std::string& password) const;
    bool recall(const Key& key, std::int64_t* id);
    void remember(const Key& key, std::int64_t id);
    std::vector<AttemptKey> loginKeys(const std::string& nickname, const std::string& address,
                                      std::int64_t now) const;
    bool admits(const std::vector<AttemptCount>& counts, std::int64_t now) const;
    void forgetOldAttempts(std::int64_t now);

    Store& store_;
    LoginLimits limits_;
    NicknameRule nicknameRule_;
    // Argon2 runs on at most this many request threads at a time; the rest wait their turn, so a
    // crowd of logins costs a fixed amount of memory and CPU.
    std::counting_semaphore<64> hashing_;
    std::array<unsigned char, 32> cacheKey_{};
    std::mutex cacheMutex_;
    std::unordered_map<Key, Remembered, KeyHash> cache_;
};

} // namespace destruct::server
