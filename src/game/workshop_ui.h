// The workshop client's screens in the game scene: the account window, the status line, the rating bar.
#pragma once

namespace destruct {

class DatabaseManager;
class Entity;
class Scene;

/// Builds the client under `canvas` with its forms, message lines, input blocker and rating bar; the
/// client's start step shows the form that fits the remembered account.
DatabaseManager* buildWorkshopUi(Scene& scene, Entity* canvas);

} // namespace destruct
