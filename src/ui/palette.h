// The interface's palette: every colour a screen paints, named by what it is for.
#pragma once

#include "platform/core/math.h"

namespace destruct::ui {

// Surfaces, darkest first.
inline constexpr Color kBackdrop{0.02f, 0.02f, 0.04f, 0.93f}; ///< a menu that owns the whole window
inline constexpr Color kScrim{0, 0, 0, 0.55f};                ///< dims a screen beneath its question
inline constexpr Color kBusy{0, 0, 0, 0.35f};                 ///< over everything while a request runs
inline constexpr Color kPanel{0.08f, 0.08f, 0.1f, 0.86f};     ///< a panel or switch over the scene
inline constexpr Color kCard{0.12f, 0.13f, 0.16f, 1};  ///< raised on a backdrop: cards, dialogs (opaque)
inline constexpr Color kField{0.96f, 0.96f, 0.96f, 1}; ///< where the player types or picks
inline constexpr Color kClear{1, 1, 1, 0};             ///< takes touches, draws nothing

// Buttons.
inline constexpr Color kButton{0.15f, 0.55f, 0.95f, 1}; ///< the usual action
inline constexpr Color kQuiet{0.28f, 0.3f, 0.36f, 1};   ///< a second choice: no, close, stay
inline constexpr Color kGo{0.2f, 0.75f, 0.35f, 1};      ///< play a map
inline constexpr Color kBuild{0.95f, 0.55f, 0.15f, 1};  ///< the editor and the workshop
inline constexpr Color kFire{0.9f, 0.3f, 0.15f, 1};     ///< fire the armed weapon

// Marks.
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kChosen{1, 0.85f, 0.2f, 1};       ///< what is picked: a vote, a shown tab
inline constexpr Color kHighlight{1, 0.85f, 0.2f, 0.4f}; ///< over the card or slot that is picked
inline constexpr Color kDone{0.3f, 1, 0.4f, 1};          ///< a step that went through
inline constexpr Color kCrosshair{1, 1, 1, 0.85f};
inline constexpr Color kLanding{1, 0.45f, 0.1f, 0.9f}; ///< orange, apart from the white crosshair
inline constexpr Color kLandingHole{0.1f, 0.1f, 0.1f, 0.6f};
inline constexpr Color kStickBack{1, 1, 1, 0.22f};
inline constexpr Color kStickKnob{1, 1, 1, 0.6f};
inline constexpr Color kTouchArea{1, 1, 1, 0.06f}; ///< where a floating stick may start

} // namespace destruct::ui
