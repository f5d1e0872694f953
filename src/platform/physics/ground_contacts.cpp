// Ground contacts: every vertex of a box or hull near a plane, and several points against triangles.
#include "platform/physics/ground_contacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <btBulletDynamicsCommon.h>

#include <new>

namespace destruct::physics {
namespace {

/// A box or convex hull against a static plane: a contact point at each vertex within the contact offset
/// in the step the two meet, then the deepest vertex a step.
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
        auto* convex = static_cast<const btPolyhedralConvexShape*>(convexWrap->getCollisionShape());
        auto* plane = static_cast<const btStaticPlaneShape*>(planeWrap->getCollisionShape());
        out->setPersistentManifold(manifold_);
        const btTransform& planePose = planeWrap->getWorldTransform();
        btVector3 n = planePose.getBasis() * plane->getPlaneNormal();
        btScalar level = plane->getPlaneConstant() + n.dot(planePose.getOrigin());
        // A box's vertices carry its margin; a hull's sit inside it by the margin.
        btScalar inset = convex->getShapeType() == BOX_SHAPE_PROXYTYPE ? 0 : convex->getMargin();
        btScalar reach = manifold_->getContactBreakingThreshold();
        const btTransform& pose = convexWrap->getWorldTransform();
        // The step a pair first touches, every corner within reach; after that, as Bullet does, the deepest
        // corner a step, the manifold keeping the others while they stay in touch.
        bool landing = manifold_->getNumContacts() == 0;
        btScalar deepest = reach;
        btVector3 deepestPoint(0, 0, 0);
        for (int i = 0, count = convex->getNumVertices(); i < count; ++i) {
            btVector3 v;
            convex->getVertex(i, v);
            btVector3 p = pose * v - n * inset;
            btScalar distance = n.dot(p) - level;
            if (distance < reach && landing) out->addContactPoint(n, p - n * distance, distance);
            if (distance < deepest) {
                deepest = distance;
                deepestPoint = p - n * distance;
            }
        }
        if (!landing && deepest < reach) out->addContactPoint(n, deepestPoint, deepest);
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

} // namespace

void useGroundContacts(btCollisionDispatcher& dispatcher) {
    static PlaneCorners::CreateFunc planeFirst = [] {
        PlaneCorners::CreateFunc f;
        f.m_swapped = true;
        return f;
    }();
    static PlaneCorners::CreateFunc convexFirst;
    // Against triangles (meshes and height fields) Bullet's own convex pair tries a few turned copies of
    // the shape while the pair has a single point; elsewhere it keeps its single point a step.
    static btGjkEpaPenetrationDepthSolver depth;
    static btConvexConvexAlgorithm::CreateFunc triangles = [] {
        btConvexConvexAlgorithm::CreateFunc f(&depth);
        f.m_numPerturbationIterations = 3;
        f.m_minimumPointsPerturbationThreshold = 2;
        return f;
    }();
    for (int shape : {BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(shape, STATIC_PLANE_PROXYTYPE, &convexFirst);
        dispatcher.registerCollisionCreateFunc(STATIC_PLANE_PROXYTYPE, shape, &planeFirst);
        dispatcher.registerCollisionCreateFunc(shape, TRIANGLE_SHAPE_PROXYTYPE, &triangles);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, shape, &triangles);
    }
}

} // namespace destruct::physics
