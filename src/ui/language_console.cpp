// Console access to the languages: `call LanguageManager.ChangeLanguage 2`, `get LanguageManager.langNum`,
// and `lang missing` listing the shown texts that lack a translation.
#include "platform/scene/console.h"
#include "platform/scene/reflection.h"
#include "ui/language_check.h"
#include "ui/language_controller.h"
#include "ui/language_manager.h"
#include "ui/text_language.h"
#include "ui/translations.h"

namespace destruct {
namespace {

/// `lang texts` lists the running scene's fixed texts; `lang missing` the translations they lack.
void cmdLang(Console& con, const std::vector<std::string>& a, const std::string&) {
    // Requires exactly one of the two words; anything else prints the usage and ends before the
    // scene is searched.
    if (a.size() != 1 || (a[0] != "texts" && a[0] != "missing"))
        return con.error("usage: lang texts|missing");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    if (a[0] == "texts") {
        // This list holds objects with the text and its place, while the missing list holds plain
        // messages. Both are printed under "value".
        for (auto& t : sceneTexts(con.scene(), Translations::global()))
            list.push_back({{"text", t.english}, {"where", t.where}});
    } else {
        for (auto& m : missingSceneTranslations(con.scene(), Translations::global()))
            list.push_back(m);
    }
    con.print({{"lang", a[0]}, {"value", list}});
}

// The constant exists for its initializer, which registers the command and methods during static
// initialization, so no other code has to call it.
const bool kRegistered = [] {
    Console::addCommand("lang", cmdLang);
    using L = LanguageManager;
    // The manager is looked up each time the owner is asked for, not now, when no scene exists
    // yet. Without a manager the result is null.
    Reflection::owner("LanguageManager", L::kTypeName, [] { return static_cast<Component*>(L::LM.get()); });
    auto& m = Reflection::type(L::kTypeName).methods;
    m["ChangeLanguage"] = bindMethod(&L::ChangeLanguage);
    m["LangApply"] = bindMethod(&L::LangApply);
    // These two types register methods but no owner name here, unlike the manager.
    auto& t = Reflection::type(TextLanguage::kTypeName).methods;
    t["ChangeLanguage"] = bindMethod(&TextLanguage::ChangeLanguage);
    t["SetLang"] = bindMethod(&TextLanguage::SetLang);
    t["Initialize"] = bindMethod(&TextLanguage::Initialize);
    auto& c = Reflection::type(LanguageController::kTypeName).methods;
    c["SwapAll"] = bindMethod(&LanguageController::SwapAll);
    c["Refresh"] = bindMethod(&LanguageController::Refresh);
    c["SetText"] = bindMethod(&LanguageController::SetText);
    return true;
}();

} // namespace
} // namespace destruct
