// The random-map filters as queries, and the vote as the client reads it; shared by both back ends.
#pragma once

#include "server/schema.h"
#include "server/store.h"

#include <optional>
#include <string>
#include <string_view>

namespace destruct::server {

// Per filter: a condition on the public maps of other players and their order; $2 is the position.
struct FilterQueries {
    std::string count; // one row: how many maps the filter lets through
    std::string pick;  // one row: owner, slot, nickname, text, rating, own (NULL: no vote)
};
inline FilterQueries filterQueries(std::string_view where, std::string_view order) {
    std::string from = std::string(" FROM ") + sql::kPublicOfOthers + " WHERE " + std::string(where);
    return {"SELECT COUNT(*)" + from, "SELECT owner, slot, nickname, text, rating, own" + from +
                                          " ORDER BY " + std::string(order) + " LIMIT 1 OFFSET $2"};
}

const FilterQueries& queriesFor(MapFilter filter);

// A stored vote (+1 or -1, or none) as the random-map reply carries it: 1 up, 0 down, -1 none.
int clientVote(std::optional<int> stored);

} // namespace destruct::server
