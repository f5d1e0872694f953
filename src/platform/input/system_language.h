// The player's system language, read from the process locale (LC_ALL, LC_MESSAGES, LANG).
#pragma once

#include <string>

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

/// The language of the first locale variable that is set and not empty; "C" and "POSIX" read as English.
SystemLanguage systemLanguage();
/// The language a locale name such as "pt_BR.UTF-8" or "zh_TW" stands for.
SystemLanguage languageOfLocale(const std::string& locale);
/// "English", "ChineseSimplified", ...
const char* systemLanguageName(SystemLanguage language);

} // namespace destruct
