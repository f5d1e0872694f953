// The player's system language: the desktop's preferred locales (SDL), else the process locale.
#pragma once

#include <string>
#include <vector>

namespace destruct {

enum class SystemLanguage {
    Unknown,
    English,
    Russian,
    German,
    French,
    Spanish,
    Portuguese,
    Japanese,
    Chinese,            ///< "zh" with no region or script
    ChineseSimplified,  ///< zh_CN, zh_SG, zh_Hans
    ChineseTraditional, ///< zh_TW, zh_HK, zh_MO, zh_Hant
    Italian,
    Korean,
    Polish,
    Turkish,
    Ukrainian,
};

/// LC_ALL or LC_MESSAGES when set and not empty (they override the rest, as for every program), else
/// the desktop's first preferred locale as SDL reports it (on Linux from LANG and LANGUAGE), else LANG;
/// "C" and "POSIX" read as English.
SystemLanguage systemLanguage();
/// The same rule with the desktop's preferred locales given ("de_AT", "zh").
SystemLanguage systemLanguageOf(const std::vector<std::string>& preferredLocales);
/// The desktop's preferred locales, most preferred first ("pt_BR", "en"); empty when SDL knows none.
std::vector<std::string> preferredLocales();
/// The language a locale name such as "pt_BR.UTF-8" or "zh_TW" stands for.
SystemLanguage languageOfLocale(const std::string& locale);
/// "English", "ChineseSimplified", ...
const char* systemLanguageName(SystemLanguage language);

} // namespace destruct
