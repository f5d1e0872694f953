// OpenPackMark: the map viewer's mark under the open pack's button, and the community's map count.
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/text.h"

#include <vector>

namespace destruct {

/// On the viewer's pack bar: every frame it is shown, the mark under the open pack's button is lit (the
/// last mark is the Community button's, lit while a community map is shown) and the count of
/// community maps reads as the workshop last reported it.
class OpenPackMark : public Component {
    DESTRUCT_COMPONENT(OpenPackMark)
  public:
    std::vector<Ref<Entity>> marks; ///< one a pack in order, then the Community button's
    Ref<Text> communityCount;

    void update() override;
};

} // namespace destruct
