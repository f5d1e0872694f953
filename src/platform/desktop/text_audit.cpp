// TextAudit: the active record and its JSON file.
#include "platform/desktop/text_audit.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace destruct {

namespace {
// Keeps one process-wide pointer to the record that drawing code fills, null while nothing
// records, and writes a record out as a JSON array; the pointer does not own its target, so it
// must be reset before that record is destroyed.
TextAudit* gActive = nullptr;
} // namespace

TextAudit* TextAudit::active() {
    return gActive;
}

void TextAudit::setActive(TextAudit* audit) {
    gActive = audit;
}

bool TextAudit::write(const std::string& path, std::string& error) const {
    nlohmann::json list = nlohmann::json::array();
    for (const AuditedText& t : texts)
        list.push_back({{"text", t.text},
                        {"rect", {t.left, t.top, t.width, t.height}},
                        {"used", {t.usedWidth, t.usedHeight}},
                        {"sizePx", t.sizePx},
                        {"askedSizePx", t.askedSizePx},
                        {"missingGlyphs", t.missingGlyphs}});
    std::ofstream out(path);
    // A file that failed to open is caught here too, because writing to it leaves the stream in a
    // failed state.
    if (!(out << list.dump(1) << "\n")) {
        error = "cannot write the text report " + path;
        return false;
    }
    return true;
}

} // namespace destruct
