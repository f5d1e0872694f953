// Locale names to languages.
#include "platform/input/system_language.h"

#include <SDL.h>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace destruct {

namespace {

// Turns locale names into languages and picks the one that decides. Environment variables and
// SDL's list both end in languageOfLocale, which lowercases the name, cuts it into parts and looks
// up the language code, leaving the regional choice for "zh" to a helper. Nothing is cached, so
// each call reads the environment again, and systemLanguage also asks SDL again.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Searches by substring, so a region or script is found wherever it stands in the rest. The
// traditional markers are tried first, and "_sg" gives simplified.
SystemLanguage chinese(const std::string& rest) {
    // rest is what follows "zh": "_cn", "-hant-tw", "" ...
    for (const char* t : {"hant", "_tw", "-tw", "_hk", "-hk", "_mo", "-mo"})
        if (rest.find(t) != std::string::npos) return SystemLanguage::ChineseTraditional;
    for (const char* s : {"hans", "_cn", "-cn", "_sg", "-sg"})
        if (rest.find(s) != std::string::npos) return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
}

} // namespace

SystemLanguage languageOfLocale(const std::string& locale) {
    std::string l = lower(locale);
    // The encoding and modifier must go before the comparisons below: "C.UTF-8" becomes "c" and
    // reads as English, "pt_BR.UTF-8" becomes "pt_br".
    l = l.substr(0, l.find_first_of(".@"));
    if (l.empty()) return SystemLanguage::Unknown;
    if (l == "c" || l == "posix") return SystemLanguage::English;
    std::string code = l.substr(0, l.find_first_of("_-"));
    static const std::pair<const char*, SystemLanguage> kCodes[] = {
        {"en", SystemLanguage::English},  {"ru", SystemLanguage::Russian}, {"de", SystemLanguage::German},
        {"fr", SystemLanguage::French},   {"es", SystemLanguage::Spanish}, {"pt", SystemLanguage::Portuguese},
        {"ja", SystemLanguage::Japanese}, {"it", SystemLanguage::Italian}, {"ko", SystemLanguage::Korean},
        {"pl", SystemLanguage::Polish},   {"tr", SystemLanguage::Turkish}, {"uk", SystemLanguage::Ukrainian},
    };
    // The code is exactly "zh" here, so the cut at 2 is in range; a bare "zh" leaves an empty rest
    // and gives plain Chinese.
    if (code == "zh") return chinese(l.substr(2));
    for (auto& [c, lang] : kCodes)
        if (code == c) return lang;
    return SystemLanguage::Unknown;
}

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    // The array ends at an entry whose language is null. The country may be null too, and then the
    // language stands alone, as in "en".
    for (SDL_Locale* l = locales; l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
    SDL_free(locales);
    return out;
}

SystemLanguage systemLanguage() {
    return systemLanguageOf(preferredLocales());
}

SystemLanguage systemLanguageOf(const std::vector<std::string>& preferred) {
    // The first variable that is set decides, even when its language is not in the table:
    // LC_ALL=sv_SE gives Unknown without looking further.
    for (const char* var : {"LC_ALL", "LC_MESSAGES"})
        if (const char* v = std::getenv(var); v && *v) return languageOfLocale(v);
    if (!preferred.empty()) return languageOfLocale(preferred.front());
    if (const char* v = std::getenv("LANG"); v && *v) return languageOfLocale(v);
    return SystemLanguage::Unknown;
}

const char* systemLanguageName(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Unknown:
        return "Unknown";
    case SystemLanguage::English:
        return "English";
    case SystemLanguage::Russian:
        return "Russian";
    case SystemLanguage::German:
        return "German";
    case SystemLanguage::French:
        return "French";
    case SystemLanguage::Spanish:
        return "Spanish";
    case SystemLanguage::Portuguese:
        return "Portuguese";
    case SystemLanguage::Japanese:
        return "Japanese";
    case SystemLanguage::Chinese:
        return "Chinese";
    case SystemLanguage::ChineseSimplified:
        return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional:
        return "ChineseTraditional";
    case SystemLanguage::Italian:
        return "Italian";
    case SystemLanguage::Korean:
        return "Korean";
    case SystemLanguage::Polish:
        return "Polish";
    case SystemLanguage::Turkish:
        return "Turkish";
    case SystemLanguage::Ukrainian:
        return "Ukrainian";
    }
    // Reached only for a value outside the enumerators.
    return "Unknown";
}

} // namespace destruct
