// Every preference key the game stores, spelled once. Names are case-sensitive ("sens" is not "Sens").
#pragma once

#include <string>

namespace destruct::prefkey {

// Simulation and debris.
inline constexpr char kGameSpeed[] = "GameSpeed";     ///< float, game-speed setting (0.3 when absent)
inline constexpr char kFDT[] = "FDT";                 ///< float, physics quality (0.8 when absent)
inline constexpr char kType[] = "type";               ///< int, debris detail level -1..5 (0)
inline constexpr char kDebrisLimit[] = "debrisLimit"; ///< int, debris budget 0..10000 (200)
inline constexpr char kColDamage[] = "ColDamage";     ///< presence: collision damage on
inline constexpr char kNoSmoke[] = "NoSmoke";         ///< presence: smoke off
inline constexpr char kNoLight[] = "NoLight";         ///< presence: explosion light off
inline constexpr char kNoVisExpl[] = "NoVisExpl";     ///< presence: visual explosions off
inline constexpr char kExplosion[] = "explosion";     ///< int, visual explosions 1 on / 0 off
inline constexpr char kNoAddDeb[] = "NoAddDeb";       ///< presence: additional debris off
inline constexpr char kNoVelcro[] = "NoVelcro";       ///< presence: sticking of placed objects off
inline constexpr char kInstantSpeedChange[] = "InstantSpeedChange"; ///< presence: speed changes are instant
inline constexpr char kNoInterpolation[] = "NoInterpolation";       ///< presence: body interpolation off
inline constexpr char kNoImpactSlowMo[] =
    "NoImpactSlowMo"; ///< presence: slow motion all the time, not on impact
inline constexpr char kExplosionPack[] = "ExplosionPack"; ///< int, explosion effect set (0)
inline constexpr char kScat[] = "Scat";                   ///< float, projectile scatter (0)

// Post effects and display.
inline constexpr char kAO[] = "AO";                 ///< presence: ambient occlusion on
inline constexpr char kNoVignette[] = "NoVignette"; ///< presence: vignette off
inline constexpr char kBlur[] = "Blur";             ///< presence: blur on
inline constexpr char kHightFPS[] = "HightFPS";     ///< presence: target frame rate 60

// Camera and sound.
inline constexpr char kSens[] = "sens"; ///< float, look sensitivity (keeps the initial 1 when absent)
inline constexpr char kMscV[] = "MscV"; ///< float, music volume
inline constexpr char kFXV[] = "FXV";   ///< float, effects volume
inline constexpr char kFOV[] = "FOV";   ///< float, field of view in degrees

// Maps and HUD.
inline constexpr char kTerrainType[] = "TerrainType";     ///< int, environment at scene start (0)
inline constexpr char kHUDgs[] = "HUDgs";                 ///< presence: game-speed slider on the HUD
inline constexpr char kNoCrosshair[] = "NoCrosshair";     ///< presence: crosshair hidden
inline constexpr char kRestartButton[] = "RestartButton"; ///< presence: restart button on the HUD
inline constexpr char kFPShd[] = "FPShd";                 ///< presence: frame-rate display hidden
inline constexpr char kRBhd[] = "RBhd";                   ///< presence: rigid-body count hidden

// Language.
inline constexpr char kLangNum[] = "LangNum"; ///< int, language index; -1 follows the system language

// Touch controls.
inline constexpr char kNofixJost[] = "NofixJost";     ///< presence: look joystick follows the touch
inline constexpr char kButsCtrl[] = "ButsCtrl";       ///< presence: look joystick replaced by buttons
inline constexpr char kFixJostPos[] = "fixJostPos";   ///< presence: look joystick touch offset on
inline constexpr char kButsControl[] = "ButsControl"; ///< presence: movement stick replaced by buttons
inline constexpr char kTouchControls[] =
    "TouchControls";                            ///< int, touch layout 1 shown, 0 hidden (absent: if touch)
inline constexpr char kJostType[] = "JostType"; ///< int, movement stick mode 0 fixed, 1 floating, 2 dynamic

// Weapons.
inline constexpr char kCusPower[] = "CusPower";       ///< float, custom explosive power (100)
inline constexpr char kCusRadius[] = "CusRadius";     ///< float, custom explosive radius (1.5)
inline constexpr char kCusDuration[] = "CusDuration"; ///< float, custom explosive duration (0.2)
inline constexpr char kExplosionVisual[] =
    "ExplosionVisual";                                ///< int, explosion look on the weapon screen (0)
inline constexpr char kFiring[] = "Firing";           ///< presence: weapon fire mode
inline constexpr char kAutoGunTime[] = "AutoGunTime"; ///< float, automatic fire interval in s (1)

// Editor, tutorials, workshop.
inline constexpr char kNoSmartBuilder[] = "NoSmartBuilder"; ///< presence: smart placement off
inline constexpr char kTut[] = "Tut";                       ///< int, first-start hint finished (1)
inline constexpr char kLogin[] = "Login";                   ///< string, remembered workshop nickname
/// Name of the remembered password in the credential store; never a preference-store key.
inline constexpr char kPass[] = "Pass";
inline constexpr char kZBAgreement[] = "ZB_agreement"; ///< presence: workshop content agreement accepted
inline constexpr char kGamePage[] = "GamePage";        ///< string, address of the page of our other games

/// The slot an edited map is written to when it is played; the player's slots are 0..29.
inline constexpr int kPlaySlot = -1;
/// string, the editor map saved in slot n ("Map" followed by the number, "Map-1" for the play slot).
inline std::string mapSlot(int n) {
    return "Map" + std::to_string(n);
}
/// int, the step reached in a named tutorial (-1 when absent).
inline std::string tutorialStep(const std::string& tutorialName) {
    return tutorialName + kTut;
}
/// string, a translation entered with the authoring tool: the text's first-language string then the index.
inline std::string translation(const std::string& firstLanguageText, int languageIndex) {
    return firstLanguageText + std::to_string(languageIndex);
}

} // namespace destruct::prefkey
