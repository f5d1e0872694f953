// Opening a web address in the player's browser.
#pragma once

#include <functional>
#include <string>

namespace destruct {

/// True for an http:// or https:// address with a host and no blanks or control characters.
bool isOpenableUrl(const std::string& url);

/// Hands the address to the desktop's opener (xdg-open, no shell; the address is one argument) and
/// returns at once. Anything but an openable address is refused and logged; returns whether it was handed on.
bool openUrl(const std::string& url);

/// Replaces the desktop opener (tests); an empty function restores it.
void setUrlOpener(std::function<void(const std::string&)> opener);

} // namespace destruct
