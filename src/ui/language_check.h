// The interface texts of a built scene, and those of them the translation files lack.
#pragma once

#include <string>
#include <vector>

namespace destruct {

class Scene;
class Translations;

struct SceneText {
    std::string english; ///< the text as its screen wrote it
    std::string where;   ///< the widget's path from the scene root
};

/// Every fixed text under the scene's canvases (texts and option lists, hidden screens too), in the
/// English their screens wrote, leaving out texts that read the same in every language.
std::vector<SceneText> sceneTexts(Scene& scene, const Translations& t);

/// One message per text and language the translation files lack, naming both and the widget.
std::vector<std::string> missingSceneTranslations(Scene& scene, const Translations& t);

} // namespace destruct
