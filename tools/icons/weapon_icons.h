// The weapon cards' pictures: each projectile framed by its own bounds, the hazards shown at work.
#pragma once

#include <string>

namespace destruct {
class Template;
}

namespace destruct::icons {

/// The staging script of the picture of weapon template `t` (named `name`) fired in mode `useType`.
std::string weaponIcon(const Template& t, const std::string& name, int useType);

} // namespace destruct::icons
