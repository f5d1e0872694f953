// QualitySettings: the engine's graphics quality levels (0..5 presets, 6 custom) and the frame-rate cap.
#pragma once

#include <string>
#include <vector>

namespace destruct {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 }; ///< none, hard, hard and soft
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
enum class ShadowProjection { CloseFit = 0, StableFit = 1 };

/// One quality level's values.
struct QualityLevel {
    std::string name;
    int antiAliasing = 0;       ///< samples per pixel: 0 (off), 2, 4 or 8
    int masterTextureLimit = 0; ///< halvings of every texture's resolution, 0 full .. 3 one eighth
    ShadowQuality shadows = ShadowQuality::All;
    ShadowResolution shadowResolution = ShadowResolution::High;
    ShadowProjection shadowProjection = ShadowProjection::StableFit;
    int shadowCascades = 2;       ///< 0 (one map), 2 or 4
    float shadowDistance = 70;    ///< metres from the camera that shadows reach
    int asyncUploadTimeSlice = 2; ///< milliseconds a frame spent uploading textures
    int vSyncCount = 1;           ///< 0 off, 1 every refresh

    bool operator==(const QualityLevel&) const = default;
};

/// Process-wide, like the display: the level lasts as long as the process (the game does not store it).
class QualitySettings {
  public:
    static constexpr int kLevelCount = 7;
    static constexpr int kCustomLevel = 6;
    static constexpr int kDefaultLevel = 3;

    static int qualityLevel();
    /// Switches level (clamped to 0..6). Entering the custom level keeps its own values.
    static void setQualityLevel(int level);
    /// The active level's values; editing them changes the picture from the next frame.
    static QualityLevel& current();
    /// Level i (clamped), to read or edit.
    static QualityLevel& level(int i);
    static std::vector<std::string> names();

    /// Frames a second the window loop aims at; <= 0 means as fast as the display (or vsync) allows.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    /// Refresh rate of the display's current mode in hertz (the window reports it; 60 until then).
    static int displayRefreshRate();
    static void setDisplayRefreshRate(int hz);

    /// Back to the built-in presets, level 3 and no frame-rate cap (tests and fresh runs).
    static void reset();

    /// Shadow map texels a side for a resolution step.
    static int shadowMapSize(ShadowResolution r);
};

} // namespace destruct
