// TimeHold: the registry of holders and the test the settings record reads.
#include "settings/time_hold.h"

#include <algorithm>

namespace destruct {

void TimeHold::add(Component& owner, std::function<bool()> holds) {
    std::erase_if(holders_, [&](const Holder& h) { return !h.owner || h.owner.get() == &owner; });
    holders_.push_back({Ref<Component>(&owner), std::move(holds)});
}

bool TimeHold::held() {
    return std::any_of(holders_.begin(), holders_.end(),
                       [](const Holder& h) { return h.owner && h.holds && h.holds(); });
}

} // namespace destruct
