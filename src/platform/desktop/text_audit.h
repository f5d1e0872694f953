// TextAudit: a record of the texts the last drawn frame showed, with their fit and missing glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace destruct {

struct AuditedText {
    std::string text;
    float left = 0, top = 0, width = 0, height = 0; ///< the widget's text rectangle, pixels
    float usedWidth = 0, usedHeight = 0;            ///< what the laid-out lines took, pixels
    float sizePx = 0, askedSizePx = 0;              ///< the font size drawn, and the widget's own
    std::vector<uint32_t> missingGlyphs;            ///< characters the font atlas has no glyph for
};

/// Filled by the widget painter while one is active (screenshot runs asked for a report); the
/// painter clears it at the start of each frame, so it holds the last frame.
class TextAudit {
  public:
    static TextAudit* active();
    /// Not owned; nullptr stops recording.
    static void setActive(TextAudit* audit);

    std::vector<AuditedText> texts;

    /// Writes the record as JSON to `path`; false with `error` set when it cannot.
    bool write(const std::string& path, std::string& error) const;
};

} // namespace destruct
