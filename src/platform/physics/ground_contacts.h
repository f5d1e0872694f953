// Ground contacts: a box or hull landing on a plane or on triangles meets it with all its corners at once.
#pragma once

#include <memory>

class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;

namespace destruct::physics {

/// Bullet finds one new contact point a step between a convex shape and a plane or a triangle, so a box
/// landing flat is stopped corner by corner over several steps and the contact that begins carries only
/// the first corner's share of the impulse. These pairs get every corner in the step they meet.
void useGroundContacts(btCollisionDispatcher& dispatcher);

/// The world's contact solver. A body landing on static ground (every point of the pair new this step)
/// is pushed out of any overlap by the split push, which moves it without momentum: a long step that finds
/// the contact already inside the ground would otherwise add that push to the impulse the landing reports.
/// Resting contacts and body pairs are solved as Bullet does, in runs (`RunOrderSolver`).
std::unique_ptr<btSequentialImpulseConstraintSolver> makeContactSolver();

} // namespace destruct::physics
