// The map text: parse and write of map records, the slot string's environment tail, and the upload check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace destruct::maptext {

// Items are written with their catalogue index shifted down by this, so any negative type is an item.
inline constexpr int kItemTypeShift = 100;
// A record is exactly this many "/"-separated fields, ended by "|".
inline constexpr int kRecordFields = 9;

// One placed object as the map text holds it: field 1 (block index, or item index - 100), material,
// world position and rotation quaternion (x, y, z, w) in the game's units.
struct MapRecord {
    int type = 0;
    int mat = 0;
    float x = 0, y = 0, z = 0;
    float qx = 0, qy = 0, qz = 0, qw = 1;

    bool isItem() const { return type < 0; }
    // Index into the block catalogue, or into the item catalogue for an item.
    int catalogueIndex() const { return isItem() ? type + kItemTypeShift : type; }
};

// value * factor formed in single precision, rounded to nearest with ties to even; NaN gives 0 and
// values past the 32-bit range are held at its ends so that the text always reads back.
std::int32_t scaleRound(float value, float factor);

// Appends one record "t/m/x/y/z/qx/qy/qz/qw|" (positions times 10, rotations times 100).
void appendRecord(std::string& out, const MapRecord& record);
std::string recordText(const MapRecord& record);

// The environment tail of a slot string: "%" + environment + "/" + round(gravityY * -10).
std::string tailText(int environment, float gravityY);

// A whole number as the loader reads a field: optional surrounding white space and sign; false when
// anything else is there or it does not fit in 32 bits.
bool parseWhole(std::string_view field, std::int32_t& out);

// What the loader learns from one record piece (the text between two "|").
struct ParsedRecord {
    MapRecord record;        // position and rotation as read back (value / 10, value / 100)
    int fields = 0;          // how many "/"-separated fields the piece has
    bool typeOk = false;     // field 1 parsed and the record has all nine fields
    bool matOk = false;      // field 2 parsed
    bool positionOk = false; // fields 3 to 5 parsed; the first failure zeroes it and the rest
    bool rotationOk = false; // fields 6 to 9 parsed; a failing one reads as 0
    bool buildable() const { return typeOk && matOk; }
};
ParsedRecord parseRecord(std::string_view piece);

// Number of records in a text: one per "|"; what follows the last "|" is never a record.
std::size_t countRecords(std::string_view text);

// The most records a map text may hold to be built: the editor's own limit (and the upload's). A text
// from the workshop, the clipboard or a slot with more is refused whole before anything is built: a
// reply of a few megabytes would otherwise hold hundreds of thousands of objects.
inline constexpr std::size_t kMaxRecords = 2000;
// What the player reads when a text is over kMaxRecords.
inline constexpr char kTooManyRecordsMessage[] = "Cannot load 2000+ objects";
bool withinRecordCap(std::string_view text);

// Walks the record pieces of a text in order without copying it; the text must outlive the cursor.
class RecordCursor {
  public:
    explicit RecordCursor(std::string_view text) : rest_(text) {}
    // The next record piece, or false once only the part after the last "|" is left.
    bool next(std::string_view& piece);

  private:
    std::string_view rest_;
};

// A slot string split at its first "%": the records, and the tail fields when both parse.
struct EnvTail {
    std::int32_t environment = 0;
    std::int32_t gravity = 0; // gravity strength times 10
};
std::string_view slotRecords(std::string_view slot);
std::optional<EnvTail> parseTail(std::string_view slot);

// True when the game's loader builds every record of the text as written, with nothing refused:
// records of exactly nine whole 32-bit numbers, a type of a block (0 or more) or an item (-100 to -1),
// and after the last "|" nothing or an environment tail whose two fields parse. The catalogue sizes
// are the game's, so a type past the end of a catalogue passes here. On false, error (when given)
// names the first bad record or the tail.
bool checkMapText(std::string_view text, std::string* error);

} // namespace destruct::maptext
