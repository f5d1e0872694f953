// Opens the store a URL names, and what both back ends share: the filters' queries.
#include "server/store.h"

#include "server/pg_store.h"
#include "server/sqlite_store.h"
#include "server/store_queries.h"

#include <chrono>
#include <stdexcept>

namespace destruct::server {

// Turns a map filter into its pair of queries, maps a stored vote to the client's scale, reads the
// clock in two units and picks the back end by the URL's prefix. The query pairs are built on the
// first call and then kept, so the returned references stay valid.
const FilterQueries& queriesFor(MapFilter filter) {
    static const FilterQueries all = filterQueries("", "m.published, m.owner, m.slot");
    // Equal ratings fall back to the oldest publication, then to owner and slot, so positions do
    // not shift between calls on unchanged data.
    static const FilterQueries best =
        filterQueries(" AND m.rating > 0", "m.rating DESC, m.published, m.owner, m.slot");
    // Newest first: the order of "all" turned round.
    static const FilterQueries unvoted = filterQueries(" AND NOT EXISTS (SELECT 1 FROM votes v WHERE v.voter "
                                                       "= $1 AND v.owner = m.owner AND v.slot = m.slot)",
                                                       "m.published DESC, m.owner DESC, m.slot DESC");
    switch (filter) {
    case MapFilter::Best:
        return best;
    case MapFilter::Unvoted:
        return unvoted;
    case MapFilter::All:
        break;
    }
    return all;
}

int clientVote(std::optional<int> stored) {
    // Minus one means different things on each side: a stored -1 is a down vote and leaves as 0.
    if (!stored) return -1;
    return *stored > 0 ? 1 : 0;
}

std::int64_t unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t unixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<Store> openStore(const std::string& url) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPgStore(url);
    // Text without a known prefix is taken whole as a path; "sqlite:maps.db" opens maps.db.
    std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    if (path.empty()) throw std::runtime_error("the store URL names no file");
    return openSqliteStore(path);
}

} // namespace destruct::server
