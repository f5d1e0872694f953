// How much of a workshop copy equals the local map: records compared as a multiset by type and position.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace destruct::workshopmatch {

/// One map record reduced to what the match rate compares: its position fields and its type field as
/// written (material and rotation are not compared).
class CompareObject {
  public:
    std::array<std::string, 3> poses;
    std::string tp;

    /// `data` is the record split at "/".
    explicit CompareObject(const std::vector<std::string_view>& data) { setData(data); }
    /// Missing fields read as empty, so a short record still compares.
    void setData(const std::vector<std::string_view>& data);
    bool MatchWith(const CompareObject& comp) const { return poses == comp.poses && tp == comp.tp; }
    /// The compared fields joined into one key for hashing.
    std::string key() const;
};

/// The number of pieces of `text` split at every "|" (empty pieces kept), minus 1.
int recordCount(std::string_view text);

/// The match rate in percent: the share of the larger map's records that have an equal record in the
/// other, each record matched at most once. 0 with "Map missmatch" in the log when the piece counts are
/// too far apart (more than half the old map's plus 500), and 0 when neither map holds a record.
float CheckMapMatch(std::string_view newmap, std::string_view oldmap);

/// The panel's text for a rate: "100%" for exactly 100, else whole part, two hundredths digits and "%".
std::string rateText(float r);

} // namespace destruct::workshopmatch
