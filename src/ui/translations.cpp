// Reading and checking the translation files.
#include "ui/translations.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

namespace destruct {

namespace {

using Table = std::unordered_map<std::string, std::vector<std::string>>;

/// Reads one language's file into column `index` of the table.
void readFile(const std::string& path, int index, Table& table, std::vector<std::string>& errors) {
    // Problems are added to errors instead of being thrown, so one bad file does not stop the
    // other languages from loading.
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": missing (the " + kLanguageNames[index] + " translations)");
        return;
    }
    // The last argument turns off exceptions; broken JSON then comes back as a discarded value,
    // which the next test catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back(path + ": not a JSON object of English text to translation");
        return;
    }
    for (auto& [english, value] : j.items()) {
        if (!value.is_string()) {
            errors.push_back(path + ": \"" + english + "\": the translation is not a string");
            continue;
        }
        // Looked up only after the type check, so a bad value does not create a row for its text.
        auto& row = table[english];
        // The first language to mention a text creates its row, with one slot per language and the
        // English in slot 0. Later files find the row and fill only their own slot.
        if (row.empty()) {
            row.resize(kLanguageCount);
            row[0] = english;
        }
        row[index] = value.get<std::string>();
    }
}

void readNames(const std::string& path, std::unordered_set<std::string>& names,
               std::vector<std::string>& errors) {
    std::ifstream in(path);
    // The names file is optional, so its absence is not reported.
    if (!in) return; // no names kept as they are
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        errors.push_back(path + ": not a JSON array of names shown as they are in every language");
        return;
    }
    for (auto& n : j) {
        if (n.is_string())
            names.insert(n.get<std::string>());
        else
            errors.push_back(path + ": " + n.dump() + " is not a string");
    }
}

} // namespace

Translations& Translations::global() {
    static Translations t;
    return t;
}

// Builds the whole table in a local variable, checks it for gaps and then swaps it in. The
// returned messages do not stop the load: whatever could be read is used.
std::vector<std::string> Translations::load(const std::string& langDir) {
    std::vector<std::string> errors;
    Table table;
    // Starts at 1 because column 0 is the English text itself, taken from the keys.
    for (int i = 1; i < kLanguageCount; ++i)
        readFile(langDir + "/" + kLanguageCodes[i] + ".json", i, table, errors);
    // A text one translator added must be there for every other language too.
    for (const std::string& english : [&] {
             std::vector<std::string> keys;
             for (auto& [k, row] : table)
                 keys.push_back(k);
             // An unordered_map has no fixed order; sorting keeps the messages in the same order
             // from run to run.
             std::sort(keys.begin(), keys.end());
             return keys;
         }()) {
        const auto& row = table[english];
        // A translation given as an empty string counts as missing too, just like a text absent
        // from the file.
        for (int i = 1; i < kLanguageCount; ++i)
            if (row[i].empty())
                errors.push_back(langDir + "/" + kLanguageCodes[i] + ".json: \"" + english + "\" has no " +
                                 kLanguageNames[i] + " entry");
    }
    // This frees the old rows, so pointers obtained earlier from find must not be used after a
    // load.
    table_ = std::move(table);
    // readNames only adds, so names from an earlier load have to be dropped first.
    names_.clear();
    readNames(langDir + "/names.json", names_, errors);
    return errors;
}

const std::vector<std::string>* Translations::find(const std::string& english) const {
    auto it = table_.find(english);
    return it == table_.end() ? nullptr : &it->second;
}

std::vector<std::string> Translations::entriesFor(const std::string& text) const {
    if (!needs(text)) return {};
    // The whole text is tried first, so an entry that itself contains a colon wins over its
    // shorter label.
    if (const auto* row = find(text)) return *row;
    // Handles a label followed by a changing value. For "Score: 12" the prefix "Score:" is looked
    // up and " 12" is added to each translation. With several colons the shortest known prefix
    // wins.
    for (size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', colon + 1)) {
        const auto* row = find(text.substr(0, colon + 1));
        if (!row) continue;
        std::vector<std::string> out = *row;
        // Empty entries stay empty, so a missing translation does not turn into a bare value such
        // as " 12".
        for (auto& s : out)
            if (!s.empty()) s += text.substr(colon + 1);
        return out;
    }
    return {};
}

std::vector<std::string> Translations::texts() const {
    std::vector<std::string> out;
    for (auto& [k, row] : table_)
        out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

std::string Translations::allCharacters() const {
    std::string all;
    for (auto& [k, row] : table_)
        for (auto& s : row)
            all += s;
    // The languages' own names may use characters that occur in no translation, so they are added
    // separately. Repeated characters are kept.
    for (const char* name : kLanguageOwnNames)
        all += name;
    return all;
}

bool Translations::needs(const std::string& text) const {
    if (names_.count(text)) return false;
    // Text without a letter, such as "12:30", needs no translation. The cast is required because
    // isalpha is undefined for negative char values, which UTF-8 bytes can give.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

std::vector<std::string> missingTranslations(const Translations& t, const std::string& english,
                                             const std::string& where) {
    std::vector<std::string> out;
    const std::vector<std::string>* row = t.find(english);
    // With no row at all, each language except English is reported; the null test comes first, so
    // the row is not read in that case.
    for (int i = 1; i < kLanguageCount; ++i)
        if (!row || (*row)[i].empty())
            out.push_back(where + ": \"" + english + "\" has no " + kLanguageNames[i] + " entry");
    return out;
}

} // namespace destruct
