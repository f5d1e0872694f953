// The workshop's seed community as data: accounts with their maps and the votes between them.
#pragma once

#include <string>
#include <vector>

namespace destruct {

struct SeedMap {
    int slot = 0;
    bool isPublic = true;
    std::string name; // the author's title, for messages
    std::string text; // a workshop upload: map records and an environment tail
};
struct SeedAccount {
    std::string nickname;
    std::vector<SeedMap> maps;
};
struct SeedVote {
    std::string voter, owner;
    int slot = 0;
    int value = 1; // +1 up, -1 down
};
struct SeedCommunity {
    std::vector<SeedAccount> accounts;
    std::vector<SeedVote> votes;
};

// Reads assets/workshop/seed.json; each problem (file and field named) goes to errors. Every map text
// must pass the game's upload check, every vote name a seed account's public map of another account.
SeedCommunity loadSeedCommunity(const std::string& file, std::vector<std::string>& errors);

} // namespace destruct
