// The random-map filters as queries, and the vote as the client reads it; shared by both back ends.
#pragma once

#include "server/schema.h"
#include "server/store.h"

#include <optional>
#include <string>
#include <string_view>

namespace destruct::server {

// Per filter: which public maps of players other than asker $1 it lets through, and their order.
struct FilterQueries {
    std::string count; // one row: how many maps the filter lets through
    std::string pick;  // one row: owner and slot of the map at position $2
};
inline FilterQueries filterQueries(std::string_view where, std::string_view order) {
    std::string from = " FROM maps m WHERE m.public = 1 AND m.owner <> $1" + std::string(where);
    return {"SELECT COUNT(*)" + from,
            "SELECT m.owner, m.slot" + from + " ORDER BY " + std::string(order) + " LIMIT 1 OFFSET $2"};
}

const FilterQueries& queriesFor(MapFilter filter);

// A stored vote (+1 or -1, or none) as the random-map reply carries it: 1 up, 0 down, -1 none.
int clientVote(std::optional<int> stored);

} // namespace destruct::server
