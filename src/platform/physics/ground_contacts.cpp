// Ground contacts: every vertex of a box or hull near a plane or a triangle in the step the two meet.
#include "platform/physics/ground_contacts.h"
#include "platform/physics/internal/run_order_solver.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <btBulletDynamicsCommon.h>

#include <new>

namespace destruct::physics {
namespace {

/// The flat ground under a convex shape: its outward unit normal and a point on it.
struct Flat {
    btVector3 normal, origin;
};

/// Adds a contact for each vertex of `convex` within reach of the flat ground whose foot lies on it; with
/// `deepestOnly`, just the deepest of those. `on` says whether a foot point lies on the ground's face.
template <class OnFace>
void addCorners(const btCollisionObjectWrapper& convexWrap, const Flat& g, bool deepestOnly, OnFace on,
                btManifoldResult& out) {
    auto* convex = static_cast<const btPolyhedralConvexShape*>(convexWrap.getCollisionShape());
    // A box's vertices carry its margin; a hull's sit inside it by the margin.
    btScalar inset = convex->getShapeType() == BOX_SHAPE_PROXYTYPE ? 0 : convex->getMargin();
    btScalar reach = out.getPersistentManifold()->getContactBreakingThreshold();
    const btTransform& pose = convexWrap.getWorldTransform();
    btScalar deepest = reach;
    btVector3 deepestFoot(0, 0, 0);
    for (int i = 0, count = convex->getNumVertices(); i < count; ++i) {
        btVector3 v;
        convex->getVertex(i, v);
        btVector3 p = pose * v - g.normal * inset;
        btScalar distance = g.normal.dot(p - g.origin);
        btVector3 foot = p - g.normal * distance;
        if (distance >= reach || !on(foot)) continue;
        if (!deepestOnly) out.addContactPoint(g.normal, foot, distance);
        if (distance < deepest) {
            deepest = distance;
            deepestFoot = foot;
        }
    }
    if (deepestOnly && deepest < reach) out.addContactPoint(g.normal, deepestFoot, deepest);
}

/// A box or convex hull against a static plane: a contact at each vertex within the contact offset in
/// the step the two meet, then, as Bullet does, the deepest vertex a step while the manifold keeps the
/// others.
class PlaneCorners : public btCollisionAlgorithm {
  public:
    PlaneCorners(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                 const btCollisionObjectWrapper* b, bool swapped)
        : btCollisionAlgorithm(ci), swapped_(swapped) {
        const btCollisionObjectWrapper* convex = swapped ? b : a;
        const btCollisionObjectWrapper* plane = swapped ? a : b;
        manifold_ = m_dispatcher->getNewManifold(convex->getCollisionObject(), plane->getCollisionObject());
    }
    ~PlaneCorners() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo&, btManifoldResult* out) override {
        const btCollisionObjectWrapper* convexWrap = swapped_ ? w1 : w0;
        const btCollisionObjectWrapper* planeWrap = swapped_ ? w0 : w1;
        auto* plane = static_cast<const btStaticPlaneShape*>(planeWrap->getCollisionShape());
        out->setPersistentManifold(manifold_);
        const btTransform& planePose = planeWrap->getWorldTransform();
        btVector3 n = planePose.getBasis() * plane->getPlaneNormal();
        Flat ground{n, planePose.getOrigin() + n * plane->getPlaneConstant()};
        bool landing = manifold_->getNumContacts() == 0;
        addCorners(
            *convexWrap, ground, !landing, [](const btVector3&) { return true; }, *out);
        if (manifold_->getNumContacts()) out->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(PlaneCorners));
            return new (mem) PlaneCorners(ci, a, b, m_swapped);
        }
    };

  private:
    btPersistentManifold* manifold_ = nullptr;
    bool swapped_;
};

/// A box or convex hull against one triangle of a mesh or height field: Bullet's own convex pair, and in
/// the step the shape meets the mesh also every vertex within reach above the triangle's face.
class TriangleCorners : public btCollisionAlgorithm {
  public:
    TriangleCorners(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                    const btCollisionObjectWrapper* b, btConvexPenetrationDepthSolver* depth)
        : btCollisionAlgorithm(ci), pair_(ci.m_manifold, ci, a, b, depth, 0, 0) {}

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        // The mesh shares one manifold among its triangles; the shape is meeting the mesh while every point
        // in it was found this step (a point ages a step each time the manifold is refreshed).
        btPersistentManifold* shared = out->getPersistentManifold();
        bool landing = shared != nullptr;
        for (int k = 0; landing && k < shared->getNumContacts(); ++k)
            landing = shared->getContactPoint(k).getLifeTime() == 0;
        pair_.processCollision(w0, w1, info, out);
        if (!landing || !out->getPersistentManifold()) return;
        bool triangleFirst = w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* triWrap = triangleFirst ? w0 : w1;
        const btCollisionObjectWrapper* convexWrap = triangleFirst ? w1 : w0;
        if (!convexWrap->getCollisionShape()->isPolyhedral()) return;
        auto* tri = static_cast<const btTriangleShape*>(triWrap->getCollisionShape());
        const btTransform& at = triWrap->getWorldTransform();
        btVector3 v[3] = {at * tri->m_vertices1[0], at * tri->m_vertices1[1], at * tri->m_vertices1[2]};
        btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
        if (n.length2() < 1e-12f) return;
        n.normalize();
        if (n.dot(convexWrap->getWorldTransform().getOrigin() - v[0]) < 0) n = -n;
        btScalar winding = n.dot((v[1] - v[0]).cross(v[2] - v[0]));
        auto onFace = [&](const btVector3& q) {
            for (int k = 0; k < 3; ++k)
                if (n.dot((v[(k + 1) % 3] - v[k]).cross(q - v[k])) * winding < 0) return false;
            return true;
        };
        addCorners(*convexWrap, Flat{n, v[0]}, false, onFace, *out);
    }

    btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                   btManifoldResult* out) override {
        return pair_.calculateTimeOfImpact(a, b, info, out);
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        pair_.getAllContactManifolds(manifolds);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btGjkEpaPenetrationDepthSolver depth;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriangleCorners));
            return new (mem) TriangleCorners(ci, a, b, &depth);
        }
    };

  private:
    btConvexConvexAlgorithm pair_;
};

/// A dynamic body against a static object, in the step the pair's points were found (a point ages a step
/// each time its manifold is refreshed, once already before the solver sees it).
bool landsOnGround(const btPersistentManifold& m) {
    if (m.getNumContacts() == 0) return false;
    const btCollisionObject* a = m.getBody0();
    const btCollisionObject* b = m.getBody1();
    if (a->isStaticObject() == b->isStaticObject()) return false;
    for (int k = 0; k < m.getNumContacts(); ++k)
        if (m.getContactPoint(k).getLifeTime() > 1) return false;
    return true;
}

class LandingSolver : public RunOrderSolver {
  protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override {
        // Every overlap goes to the split push, which only runs when the world has split impulses on.
        btContactSolverInfo landing = info;
        landing.m_splitImpulsePenetrationThreshold = 0;
        for (int i = 0; i < count; ++i)
            convertContact(manifolds[i],
                           info.m_splitImpulse && landsOnGround(*manifolds[i]) ? landing : info);
    }
};

} // namespace

std::unique_ptr<btSequentialImpulseConstraintSolver> makeContactSolver() {
    return std::make_unique<LandingSolver>();
}

void useGroundContacts(btCollisionDispatcher& dispatcher) {
    static PlaneCorners::CreateFunc planeFirst = [] {
        PlaneCorners::CreateFunc f;
        f.m_swapped = true;
        return f;
    }();
    static PlaneCorners::CreateFunc convexFirst;
    static TriangleCorners::CreateFunc triangles;
    for (int shape : {BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(shape, STATIC_PLANE_PROXYTYPE, &convexFirst);
        dispatcher.registerCollisionCreateFunc(STATIC_PLANE_PROXYTYPE, shape, &planeFirst);
        dispatcher.registerCollisionCreateFunc(shape, TRIANGLE_SHAPE_PROXYTYPE, &triangles);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, shape, &triangles);
    }
}

} // namespace destruct::physics
