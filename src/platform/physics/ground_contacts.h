// Ground contacts: a box or hull landing on a plane or on triangles meets it with all its corners at once.
#pragma once

class btCollisionDispatcher;

namespace destruct::physics {

/// Bullet finds one new contact point a step between a convex shape and a plane or a triangle, so a box
/// landing flat is stopped corner by corner over several steps and the contact that begins carries only
/// the first corner's share of the impulse. These pairs get every corner in the step they meet.
void useGroundContacts(btCollisionDispatcher& dispatcher);

} // namespace destruct::physics
