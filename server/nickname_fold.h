// The form of a nickname that look-alike names share: what makes two accounts the same name.
#pragma once

#include <string>
#include <string_view>

namespace destruct::server {

// Trimmed of white space (line and paragraph separators included), NFKC, case-folded and reduced to
// ICU's confusable skeleton, as UTF-8: "Alice", "ALICE ", Cyrillic "аlice" and full-width "ａｌｉｃｅ"
// all fold to one form. Empty when nothing but white space was there.
std::string foldNickname(std::string_view nickname);

// Why a nickname is refused on its folded form (the spelling-proof half of the nickname rules):
// nothing left after trimming, or one of the banned words in any look-alike spelling; "" when fine.
std::string foldedProblem(std::string_view folded);

} // namespace destruct::server
