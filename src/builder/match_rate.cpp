// The workshop match rate: map records counted into a hash table and matched against the other map.
#include "builder/match_rate.h"

#include "platform/core/log.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace destruct::workshopmatch {
namespace {

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

} // namespace

void CompareObject::setData(const std::vector<std::string_view>& data) {
    auto at = [&data](size_t i) { return i < data.size() ? std::string(data[i]) : std::string(); };
    poses = {at(2), at(3), at(4)};
    tp = at(0);
}

std::string CompareObject::key() const {
    // "/" never occurs inside a field, so the joined key is unambiguous.
    return tp + '/' + poses[0] + '/' + poses[1] + '/' + poses[2];
}

int recordCount(std::string_view text) {
    int pieces = 1;
    for (char c : text)
        if (c == '|') ++pieces;
    return pieces - 1;
}

float CheckMapMatch(std::string_view newmap, std::string_view oldmap) {
    const std::vector<std::string_view> o = split(oldmap, '|');
    const std::vector<std::string_view> n = split(newmap, '|');
    const long d = std::labs(static_cast<long>(o.size()) - static_cast<long>(n.size()));
    if (d > static_cast<long>(o.size()) / 2 + 500) {
        log::debug("Map missmatch");
        return 0;
    }
    const bool newIsPool = n.size() >= o.size();
    const std::vector<std::string_view>& pool = newIsPool ? n : o;
    const std::vector<std::string_view>& other = newIsPool ? o : n;
    // Each distinct record with how often it is still unmatched: equal to taking the first equal entry
    // out of a list, without comparing every pair.
    std::unordered_map<std::string, int> left;
    left.reserve(pool.size());
    for (size_t i = 0; i + 1 < pool.size(); ++i)
        ++left[CompareObject(split(pool[i], '/')).key()];
    int matches = 0;
    for (size_t i = 0; i + 1 < other.size(); ++i) {
        auto it = left.find(CompareObject(split(other[i], '/')).key());
        if (it == left.end() || it->second == 0) continue;
        --it->second;
        ++matches;
    }
    const float divisor = static_cast<float>(d) + static_cast<float>(other.size()) - 1.0f;
    if (divisor <= 0) return 0;
    return static_cast<float>(matches) / divisor * 100.0f;
}

std::string rateText(float r) {
    if (r == 100.0f) return "100%";
    const int whole = static_cast<int>(r);
    const int hundredths = static_cast<int>(r * 100.0f) % 100;
    return std::to_string(whole) + "." + (hundredths < 10 ? "0" : "") + std::to_string(hundredths) + "%";
}

} // namespace destruct::workshopmatch
