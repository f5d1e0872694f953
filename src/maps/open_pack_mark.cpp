// OpenPackMark: following the map flow's open pack and the community's size.
#include "maps/open_pack_mark.h"

#include "maps/mapper.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <string>

namespace destruct {

// Polls the Mapper at each update and turns its selection into one active mark and a count text;
// without a Mapper or marks it leaves both alone.
DESTRUCT_REGISTER_COMPONENT(OpenPackMark);

void OpenPackMark::update() {
    Mapper* m = Mapper::M.get();
    if (!m || marks.empty()) return;
    std::size_t open =
        m->communityShown() ? marks.size() - 1 : static_cast<std::size_t>(std::max(m->cpack, 0));
    // Calls setActive only on marks whose state differs, so an unchanged selection costs just the
    // comparison.
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (Entity* mark = marks[i].get(); mark && mark->activeSelf() != (i == open))
            mark->setActive(i == open);
    if (Text* t = communityCount.get()) t->text = m->maxMaps > 0 ? std::to_string(m->maxMaps) : std::string();
}

} // namespace destruct
