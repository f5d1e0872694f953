// Explosions fixture implementation.
#include "explosions/explosions_fixture.h"
#include "support/test_paths.h"

#include <fstream>
#include <sstream>

namespace destruct::test {

// Sets up the clock, bodies, volumes and templates that explosion tests share. The pace applies to
// the frames that follow, so tests set it before stepping. volume() writes its values after the
// component exists, which keeps them free of the adjustment made on creation.
void ExplosionsTest::pace(float fixedStep, double frame, float scale) {
    ss().speedChanging = false; // the stored speed's easing would set its own step on the next frame
    clock().fixedDeltaTime = fixedStep;
    clock().timeScale = scale;
    clock().maximumDeltaTime = 1;
    frameDt = frame;
}

Entity* ExplosionsTest::ball(Vec3 pos, float mass, bool gravity) {
    Entity* e = entity("Ball", pos);
    e->add<SphereCollider>()->radius = 0.25f;
    auto* body = e->add<Rigidbody>();
    body->mass = mass;
    body->useGravity = gravity;
    return e;
}

Explosion* ExplosionsTest::volume(Vec3 pos, float hit, float distance, float duration, float maxRadTime) {
    Entity* e = entity("Explosion", pos);
    auto* x = e->add<Explosion>();
    x->Hit = hit;
    x->distance = distance;
    x->duration = duration;
    x->maxRadTime = maxRadTime;
    return x;
}

const Template& ExplosionsTest::shipped(const std::string& name) {
    std::string path = sourcePath("/assets/templates/") + name + ".json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // An unopened file is reported here, but the test goes on, so templateFrom still receives the
    // empty text.
    if (!in) ADD_FAILURE() << "cannot read " << path;
    return templateFrom(name, text.str());
}

} // namespace destruct::test
