// Translations: the interface texts of the eight languages, read from assets/lang, keyed by the English.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace destruct {

inline constexpr int kLanguageCount = 8;
/// File names under assets/lang, by language index (English has no file: it is the key).
inline constexpr std::array<const char*, kLanguageCount> kLanguageCodes = {"en", "ru", "de", "fr",
                                                                           "es", "pt", "ja", "zh"};
/// Each language's English name, for messages to translators.
inline constexpr std::array<const char*, kLanguageCount> kLanguageNames = {
    "English", "Russian", "German", "French", "Spanish", "Portuguese", "Japanese", "Chinese"};
/// Each language's own name, as the language selector shows it.
inline constexpr std::array<const char*, kLanguageCount> kLanguageOwnNames = {
    "English", "Русский", "Deutsch", "Français", "Español", "Português", "日本語", "中文"};

class Translations {
  public:
    /// The table the game's screens use, filled by loadContent.
    static Translations& global();

    /// Replaces the table with the files of `langDir`; returns one message per problem (file and text).
    std::vector<std::string> load(const std::string& langDir);
    /// The eight entries of an English text (entry 0 is the text itself), or null when it has none.
    const std::vector<std::string>* find(const std::string& english) const;
    /// The eight strings a shown text takes: its own row, or for a message such as "Invalid word:xyz" the
    /// row of its leading text ending in ':' with the rest kept. Empty when the table has neither.
    std::vector<std::string> entriesFor(const std::string& text) const;
    /// Every English text of the table.
    std::vector<std::string> texts() const;
    /// Every character the table's texts use, as UTF-8 (the font atlas is built for these).
    std::string allCharacters() const;
    /// Whether a text a screen shows is one a translator must translate: it has a letter in it and is not
    /// a name kept as it is in every language (assets/lang/names.json). Numbers, counters and symbols
    /// ("17/250", "60", "<") read the same everywhere.
    bool needs(const std::string& text) const;
    void clear() {
        table_.clear();
        names_.clear();
    }

  private:
    std::unordered_map<std::string, std::vector<std::string>> table_;
    std::unordered_set<std::string> names_;
};

/// The languages (index 1..7) for which `english` has no entry in `t`, as messages naming both.
std::vector<std::string> missingTranslations(const Translations& t, const std::string& english,
                                             const std::string& where);

} // namespace destruct
