// Fuzz targets over pure text functions: the map text, the nickname rules and the server's form bodies.
#include "fuzz/fuzz_targets.h"

#include "maps/map_text.h"
#include "server/form.h"
#include "workshop/nickname_rules.h"

#include <string_view>

namespace destruct::fuzz {
namespace {

void mapText(const uint8_t* data, size_t size) {
    std::string_view text = textOf(data, size);
    std::string error;
    const bool clean = maptext::checkMapText(text, &error);
    require(clean || !error.empty());
    std::string_view records = maptext::slotRecords(text);
    maptext::parseTail(text);
    maptext::RecordCursor cursor(records);
    std::string_view piece;
    std::string rewritten;
    size_t pieces = 0;
    while (cursor.next(piece)) {
        maptext::ParsedRecord r = maptext::parseRecord(piece);
        if (r.buildable() && r.record.type >= -100) maptext::appendRecord(rewritten, r.record);
        ++pieces;
    }
    require(pieces == maptext::countRecords(records));
    // What the writer makes of what was read must read back as clean map text.
    require(maptext::checkMapText(rewritten, nullptr));
}

void nickname(const uint8_t* data, size_t size) {
    std::string_view text = textOf(data, size);
    nicknameProblem(text);
    require(textUnits(text) <= size);
}

void formBody(const uint8_t* data, size_t size) {
    std::string_view text = textOf(data, size);
    if (auto form = server::Form::parse(text)) {
        for (const char* field : {"Login", "Password", "Map", "Slot", "mode"})
            if (form->has(field)) form->one(field);
    }
    server::formDecode(text);
    server::isUtf8(text);
    server::plainInt(text);
}

const bool kRegistered = registerFuzzTarget("maptext", mapText) && registerFuzzTarget("nickname", nickname) &&
                         registerFuzzTarget("form", formBody);

} // namespace
} // namespace destruct::fuzz
