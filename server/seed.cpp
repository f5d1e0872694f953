// Seeds a fresh store from the community file in assets/workshop.
#include "server/seed.h"

#include "server/nickname_fold.h"
#include "workshop/seed_community.h"

#include <sodium.h>

#include <map>
#include <stdexcept>

namespace destruct::server {

namespace {

// Each seed account gets its own hash at libsodium's lowest cost limits, over 32 random bytes that
// leave scope here. A non-zero result means the hash could not get its memory.
std::string unusablePasswordHash() {
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, reinterpret_cast<const char*>(secret), sizeof secret,
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("out of memory while seeding the store");
    return hash;
}

void plant(Store& store, const SeedCommunity& seed) {
    std::map<std::string, std::int64_t> ids;
    for (const auto& account : seed.accounts) {
        auto id =
            store.createAccount(account.nickname, foldNickname(account.nickname), unusablePasswordHash());
        // Taken: another server process sharing the store is seeding it.
        if (!id) return;
        ids[account.nickname] = *id;
        for (const auto& map : account.maps) {
            store.putSlot(*id, map.slot, map.text, true);
            // putSlot inserts a new map as private, so publishing is a separate step. It must come
            // before the votes, since vote() answers NoMap for a private map.
            store.setAvailability(*id, map.slot, map.isPublic);
        }
    }
    // Votes wait until every account has its id, as a voter may come before the owner in the file.
    // An unknown nickname makes at() throw, which undoes the whole batch.
    for (const auto& v : seed.votes)
        store.vote(ids.at(v.voter), ids.at(v.owner), v.slot, v.value);
}

} // namespace

void seedIfEmpty(Store& store, const std::string& seedFile) {
    if (store.accountCount() > 0) return;
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    std::vector<std::string> errors;
    SeedCommunity seed = loadSeedCommunity(seedFile, errors);
    if (!errors.empty()) throw std::runtime_error(errors.front());
    // One batch, so a failure halfway leaves no accounts behind and the next start finds the store
    // still empty.
    store.batch([&] { plant(store, seed); });
}

} // namespace destruct::server
