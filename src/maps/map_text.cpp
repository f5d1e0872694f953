// The map text: parse and write of map records, the slot string's environment tail, and the upload check.
#include "maps/map_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace destruct::maptext {

namespace {

// Writes placed objects as compact map text and reads that text back. Writing goes from
// appendRecord through scaleRound, which turns each float into a scaled whole number; reading goes
// from RecordCursor to parseRecord, whose fields pass through splitFields and parseWhole.
// parseRecord is lenient and reports which parts failed, while checkMapText refuses the text at
// the first flaw and can say why. The string views handed out point into the caller's text, so
// that text must outlive them.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

void appendInt(std::string& out, std::int32_t v) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so 16 are enough and the
    // conversion cannot run out of room.
    std::array<char, 16> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    out.append(buf.data(), res.ptr);
}

// Splits a record piece at "/" into at most nine fields; returns how many fields the piece has.
int splitFields(std::string_view piece, std::array<std::string_view, kRecordFields>& fields) {
    int count = 0;
    for (;;) {
        std::size_t slash = piece.find('/');
        std::string_view field = piece.substr(0, slash);
        // Fields past the ninth are counted but not stored, so a piece with eleven fields returns
        // 11 and the caller can tell it from an exact record.
        if (count < kRecordFields) fields[static_cast<std::size_t>(count)] = field;
        ++count;
        if (slash == std::string_view::npos) return count;
        piece.remove_prefix(slash + 1);
    }
}

} // namespace

// For example, 1.25 times 10 is 12.5, a tie that goes to the even 12, so the position reads back
// as 1.2.
std::int32_t scaleRound(float value, float factor) {
    float product = value * factor;
    // NaN has to leave first: both range comparisons below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(product)) return 0;
    // The default rounding mode is to nearest with ties to even, which is the format's rule.
    float rounded = std::nearbyint(product);
    constexpr float kLow = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    if (rounded <= kLow) return std::numeric_limits<std::int32_t>::min();
    // 2^31 is the first float past the range, so anything below it converts exactly.
    if (rounded >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

// Type 5, material 2, position (1.25, 0, -3) and no rotation give "5/2/12/0/-30/0/0/0/100|".
void appendRecord(std::string& out, const MapRecord& r) {
    const std::array<std::int32_t, kRecordFields> values = {
        r.type,
        r.mat,
        scaleRound(r.x, 10.0f),
        scaleRound(r.y, 10.0f),
        scaleRound(r.z, 10.0f),
        scaleRound(r.qx, 100.0f),
        scaleRound(r.qy, 100.0f),
        scaleRound(r.qz, 100.0f),
        scaleRound(r.qw, 100.0f),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += '/';
        appendInt(out, values[i]);
    }
    out += '|';
}

std::string recordText(const MapRecord& record) {
    std::string out;
    appendRecord(out, record);
    return out;
}

// Environment 3 with a gravityY of -9.81 gives 98.1, rounded to 98, so the tail is "%3/98". The
// negative factor makes downward gravity a positive strength.
std::string tailText(int environment, float gravityY) {
    std::string out = "%";
    appendInt(out, environment);
    out += '/';
    appendInt(out, scaleRound(gravityY, -10.0f));
    return out;
}

// out is written only on success; on failure it keeps its earlier value.
bool parseWhole(std::string_view field, std::int32_t& out) {
    field = trim(field);
    bool negative = false;
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    // from_chars takes a minus sign of its own, so without this test "--5" and "+-5" would pass as
    // numbers.
    if (field.empty() || field.front() < '0' || field.front() > '9') return false;
    // Read the magnitude wide so that -2147483648 parses and anything larger is refused.
    std::int64_t magnitude = 0;
    auto res = std::from_chars(field.data(), field.data() + field.size(), magnitude);
    // Stopping short of the end means trailing characters, as in "12a" or "1.5"; a number too
    // large even for 64 bits comes back as an error code.
    if (res.ec != std::errc{} || res.ptr != field.data() + field.size()) return false;
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

ParsedRecord parseRecord(std::string_view piece) {
    ParsedRecord p;
    std::array<std::string_view, kRecordFields> f{};
    p.fields = splitFields(piece, f);
    // Surplus fields are tolerated here and ignored, whereas recordFault insists on exactly nine.
    const bool complete = p.fields >= kRecordFields;
    std::int32_t v = 0;
    p.typeOk = complete && parseWhole(f[0], v);
    p.record.type = p.typeOk ? v : 0;
    // The material needs only two fields while the type needs all nine, so a short piece can have
    // matOk set and still not be buildable.
    p.matOk = p.fields >= 2 && parseWhole(f[1], v);
    p.record.mat = p.matOk ? v : 0;
    // A short piece keeps the default position and the identity rotation, with both of their flags
    // false.
    if (!complete) return p;

    std::array<float*, 3> pos = {&p.record.x, &p.record.y, &p.record.z};
    p.positionOk = true;
    // The loop ends at the first bad field: "12", "x", "30" gives x = 1.2 and leaves y and z at 0.
    for (std::size_t i = 0; i < pos.size() && p.positionOk; ++i) {
        p.positionOk = parseWhole(f[2 + i], v);
        if (p.positionOk) *pos[i] = static_cast<float>(v) / 10.0f;
    }
    std::array<float*, 4> rot = {&p.record.qx, &p.record.qy, &p.record.qz, &p.record.qw};
    p.rotationOk = true;
    // Unlike the position loop, this one goes on after a failure, so the good components behind a
    // bad one are still read.
    for (std::size_t i = 0; i < rot.size(); ++i) {
        bool ok = parseWhole(f[5 + i], v);
        *rot[i] = ok ? static_cast<float>(v) / 100.0f : 0.0f;
        p.rotationOk = p.rotationOk && ok;
    }
    return p;
}

std::size_t countRecords(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += c == '|' ? 1u : 0u;
    return n;
}

bool withinRecordCap(std::string_view text) {
    return countRecords(text) <= kMaxRecords;
}

// For "A|B|%3/98" this yields A, then B, then false with piece left as it was.
bool RecordCursor::next(std::string_view& piece) {
    std::size_t bar = rest_.find('|');
    if (bar == std::string_view::npos) return false;
    piece = rest_.substr(0, bar);
    rest_.remove_prefix(bar + 1);
    return true;
}

// With no "%" in the slot, find returns npos and the whole string counts as records.
std::string_view slotRecords(std::string_view slot) {
    return slot.substr(0, slot.find('%'));
}

std::optional<EnvTail> parseTail(std::string_view slot) {
    std::size_t first = slot.find('%');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view tail = slot.substr(first + 1);
    // Anything from a second "%" or a second "/" on is dropped, so "%3/98/7" still gives 3 and 98;
    // checkMapText refuses that same tail.
    tail = tail.substr(0, tail.find('%'));
    std::size_t slash = tail.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view second = tail.substr(slash + 1);
    second = second.substr(0, second.find('/'));
    EnvTail t;
    if (!parseWhole(tail.substr(0, slash), t.environment) || !parseWhole(second, t.gravity))
        return std::nullopt;
    return t;
}

namespace {

// Returning false lets a check report and leave in one statement; with a null error the message is
// dropped.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Why the record piece is refused, or empty when it is whole.
std::string recordFault(std::string_view piece) {
    std::array<std::string_view, kRecordFields> f{};
    int count = splitFields(piece, f);
    if (count != kRecordFields) return "has " + std::to_string(count) + " fields, a record has 9";
    static constexpr std::array<const char*, kRecordFields> kNames = {"type", "material", "x",  "y", "z",
                                                                      "qx",   "qy",       "qz", "qw"};
    std::int32_t v = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (!parseWhole(f[i], v))
            return std::string(kNames[i]) + " field \"" + std::string(f[i]) +
                   "\" is not a whole 32-bit number";
        // Adding the shift of 100 to an item's type gives its catalogue index: -100 is item 0 and
        // -1 is item 99, so anything lower would be a negative index.
        if (i == 0 && v < -kItemTypeShift)
            return "type " + std::to_string(v) + " is neither a block (0 or more) nor an item (-100 to -1)";
    }
    return {};
}

} // namespace

bool checkMapText(std::string_view text, std::string* error) {
    RecordCursor cursor(text);
    std::string_view piece;
    std::size_t index = 0;
    std::size_t consumed = 0;
    while (cursor.next(piece)) {
        std::string fault = recordFault(piece);
        if (!fault.empty())
            return fail(error, "record " + std::to_string(index) + " (\"" + std::string(piece.substr(0, 60)) +
                                   "\") " + fault);
        // The extra 1 is the "|" the cursor removed, so consumed ends as the offset just past the
        // last record.
        consumed += piece.size() + 1;
        ++index;
    }
    std::string_view rest = text.substr(consumed);
    if (rest.empty()) return true;
    std::string_view fields = rest.substr(1);
    std::size_t slash = fields.find('/');
    std::int32_t v = 0;
    // The order of these tests matters: the search for a second slash and both substr calls rely
    // on slash having been found.
    bool tailOk = rest.front() == '%' && slash != std::string_view::npos &&
                  fields.find('/', slash + 1) == std::string_view::npos &&
                  parseWhole(fields.substr(0, slash), v) && parseWhole(fields.substr(slash + 1), v);
    if (!tailOk)
        return fail(error, "text after the last record (\"" + std::string(rest.substr(0, 60)) +
                               "\") is neither empty nor an environment tail %ENV/GRAVITY");
    return true;
}

} // namespace destruct::maptext
