// TouchLayout: shows the touch-only controls where there is touch, or where the player asks for them.
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/toggle.h"

#include <vector>

namespace destruct {

/// The sticks and their switches are for fingers; a mouse-and-keyboard desktop hides them. They show when
/// the machine has a touch screen or a finger touched the screen, unless the player's "Touch controls"
/// setting says otherwise (the stored setting `TouchControls`: 1 shown, 0 hidden, -1 or absent: follow the
/// screen).
class TouchLayout : public Component {
    DESTRUCT_COMPONENT(TouchLayout)
  public:
    /// The layout of the running scene, set at activation.
    static inline Ref<TouchLayout> TL;

    std::vector<Ref<Entity>> touchOnly; ///< shown only with the touch layout
    Ref<Toggle> touchTgl;               ///< the "Touch controls" setting's switch
    bool shown = false;                 ///< the touch layout is on screen

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onDestroy() override;
    /// A touch screen that turns up while the setting follows the screen brings the layout.
    void update() override;
    /// The setting's switch: stores the choice and applies it.
    void SetTouchControls(bool on);
    /// The stored setting's handler: 1 shown, 0 hidden, -1 back to following the screen (the key goes).
    void TouchControls(int mode);

  private:
    bool wanted(bool warn = false) const;
    void apply(bool on);
};

} // namespace destruct
