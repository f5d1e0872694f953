// The check that every fixed text of the game's screens has all eight languages.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace destruct {

/// The scenes whose screens are checked, by name.
const std::vector<std::string>& translatedScenes();

/// Builds each translated scene from the content under `assetsDir` (already loaded) with a throw-away
/// preference store and returns the missing translations by language code, English text to "".
std::map<std::string, std::map<std::string, std::string>> missingInterfaceTranslations();

/// One message per missing translation, naming the text, the language and the widget.
std::vector<std::string> checkInterfaceTranslations();

} // namespace destruct
