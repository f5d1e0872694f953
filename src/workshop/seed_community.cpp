// Reads and checks the workshop's seed community.
#include "workshop/seed_community.h"

#include "maps/map_text.h"
#include "workshop/nickname_rules.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <utility>

namespace destruct {

namespace {

using nlohmann::json;

// Loads seed accounts, maps and votes from JSON, dropping each bad entry with a message and
// carrying on with the rest. loadSeedCommunity takes the accounts in file order, and readMaps
// fills each one before it is stored. readVotes must run last, because it checks votes against the
// accounts and maps already accepted. All three append to the same error list, so a partly filled
// result can come back together with errors.
void readMaps(const json& list, const std::string& where, SeedAccount& account,
              std::vector<std::string>& errors) {
    if (!list.is_array()) {
        errors.push_back(where + ": \"maps\" is not a list");
        return;
    }
    std::set<int> slots;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = where + ".maps[" + std::to_string(i) + "]";
        const json& m = list[i];
        SeedMap map;
        // The null default makes a missing key fail the same type test as a wrong one. The
        // is_object test must come first, since value() throws on anything but an object.
        if (!m.is_object() || !m.value("slot", json()).is_number_integer() ||
            !m.value("text", json()).is_string()) {
            errors.push_back(at + ": needs \"slot\" (0 to 4) and \"text\"");
            continue;
        }
        map.slot = m["slot"].get<int>();
        map.text = m["text"].get<std::string>();
        map.isPublic = m.value("public", true);
        if (m.value("name", json()).is_string()) map.name = m["name"].get<std::string>();
        std::string why;
        // The insert runs only for a slot in range, and claims it before the text is checked. If
        // slot 2 has a bad text, a later map for slot 2 is refused as well.
        if (map.slot < 0 || map.slot > 4 || !slots.insert(map.slot).second)
            errors.push_back(at + ".slot: " + std::to_string(map.slot) + " is not a free slot 0 to 4");
        else if (map.text.empty() || !maptext::checkMapText(map.text, &why))
            errors.push_back(at + ".text: " + (why.empty() ? "empty" : why));
        else
            account.maps.push_back(std::move(map));
    }
}

void readVotes(const json& list, const std::string& file, SeedCommunity& seed,
               std::vector<std::string>& errors) {
    // Holds owner and slot of accepted public maps only, so a vote for a private or rejected map
    // fails the lookup below.
    std::set<std::pair<std::string, int>> publicMaps;
    for (const auto& a : seed.accounts)
        for (const auto& m : a.maps)
            if (m.isPublic) publicMaps.insert({a.nickname, m.slot});
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = file + ": votes[" + std::to_string(i) + "]";
        const json& v = list[i];
        SeedVote vote;
        if (!v.is_object() || !v.value("voter", json()).is_string() ||
            !v.value("owner", json()).is_string() || !v.value("slot", json()).is_number_integer() ||
            !v.value("value", json()).is_number_integer()) {
            errors.push_back(at + ": needs \"voter\", \"owner\", \"slot\" and \"value\"");
            continue;
        }
        vote = {v["voter"].get<std::string>(), v["owner"].get<std::string>(), v["slot"].get<int>(),
                v["value"].get<int>()};
        bool voterKnown = false;
        for (const auto& a : seed.accounts)
            voterKnown = voterKnown || a.nickname == vote.voter;
        if (!voterKnown || vote.voter == vote.owner || !publicMaps.count({vote.owner, vote.slot}) ||
            (vote.value != 1 && vote.value != -1))
            errors.push_back(at + ": a vote of +1 or -1 by a seed account on another's public map");
        else
            seed.votes.push_back(std::move(vote));
    }
}

} // namespace

SeedCommunity loadSeedCommunity(const std::string& file, std::vector<std::string>& errors) {
    SeedCommunity seed;
    std::ifstream in(file);
    // With exceptions off, malformed JSON yields a discarded value, and an unopened file yields
    // null. Neither is an object, so both end in the error below.
    json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object() || !doc.value("accounts", json()).is_array()) {
        errors.push_back(file + ": not a JSON object with \"accounts\"");
        return seed;
    }
    const json& accounts = doc["accounts"];
    std::set<std::string> names;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        std::string at = file + ": accounts[" + std::to_string(i) + "]";
        const json& a = accounts[i];
        if (!a.is_object() || !a.value("nickname", json()).is_string()) {
            errors.push_back(at + ": needs \"nickname\"");
            continue;
        }
        SeedAccount account{a["nickname"].get<std::string>(), {}};
        std::string problem = nicknameProblem(account.nickname);
        // A nickname is recorded only once it passes the rules. Duplicates are compared exactly,
        // so names differing in case count as two accounts.
        if (!problem.empty() || !names.insert(account.nickname).second) {
            errors.push_back(at + ".nickname: " + (problem.empty() ? "used twice" : problem));
            continue;
        }
        // A missing "maps" arrives as null and is reported, so an account without maps needs an
        // empty list. The account is kept either way.
        readMaps(a.value("maps", json()), at, account, errors);
        seed.accounts.push_back(std::move(account));
    }
    // Unlike "maps", a missing "votes" becomes an empty list and raises no error.
    readVotes(doc.value("votes", json::array()), file, seed, errors);
    return seed;
}

} // namespace destruct
