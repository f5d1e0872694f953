// The rules a new nickname must pass, shared by the game's account form and the workshop server.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Nickname lengths in 16-bit text units (textUnits), the one unit the account form, the logged-in test
// and the server count in.
inline constexpr std::size_t kShortestNickname = 2;
inline constexpr std::size_t kLongestNickname = 64;

// Why `nick` (UTF-8) cannot be a nickname, as the exact message the player sees, or "" when it can.
// Pure: no scene, no locale; the server runs the same rules on every registration.
std::string nicknameProblem(std::string_view nick);

// Length of UTF-8 text in 16-bit text units, the unit the account forms count in (a character outside
// the Basic Multilingual Plane counts twice; a byte that is not UTF-8 counts once).
std::size_t textUnits(std::string_view text);
