// Engine shapes for collider descriptions: primitives, shrunk convex hulls, triangle meshes, terrain.
#include "platform/physics/internal/shape_factory.h"

#include "platform/core/log.h"
#include "platform/core/mesh_data.h"
#include "platform/physics/internal/bullet_convert.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace destruct::physics {
namespace {

// Turns collider descriptions into Bullet collision shapes, with the offset at which each shape
// sits. build floors the scale, picks a maker by kind and goes through shared, which hands out a
// live shape again when kind and numbers match exactly. Mesh kinds first pass through a cache by
// mesh name, holding a reduced hull or a triangle tree at unit scale, and then get a light scaled
// shape on top. Data that Bullet only points at travels in the result's keep member and must live
// as long as the shape. An unusable description gives an empty shape and one warning.
constexpr size_t kMaxHullVertices = 100;
// Hulls are shrunk by this much and given it back as a collision margin, so they keep their size.
constexpr float kHullMargin = 0.02f;
// An upper limit; thin boxes get less, see makeBox.
constexpr float kBoxMargin = 0.04f;
constexpr float kSmallest = 1e-3f;

// Mirrored scales become positive and flattened ones stop at 1 mm per metre, so no shape is built
// with a zero or negative extent.
Vec3 absScale(Vec3 s) {
    return {std::max(std::fabs(s.x), kSmallest), std::max(std::fabs(s.y), kSmallest),
            std::max(std::fabs(s.z), kSmallest)};
}

float largest(Vec3 v) {
    return std::max({v.x, v.y, v.z});
}
float smallest(Vec3 v) {
    return std::min({v.x, v.y, v.z});
}

Vec3 boxHalf(Vec3 size, Vec3 s) {
    Vec3 half = scale(absScale(size), s) * 0.5f;
    return {std::max(half.x, kSmallest), std::max(half.y, kSmallest), std::max(half.z, kSmallest)};
}

btCollisionShape* makeBox(Vec3 half) {
    auto* box = new btBoxShape(toBt(half));
    // The margin lies inside a Bullet box, so it must stay well below the half extents. A smallest
    // half of 0.1 gives 0.02; from 0.2 upwards the full 0.04 applies.
    box->setMargin(std::min(kBoxMargin, 0.2f * smallest(half)));
    return box;
}

struct CapsuleDims {
    int axis;
    float radius, cylinder;
};

// Height counts end to end while Bullet wants only the cylinder between the caps, so two radii
// come off. Radius 0.5 and height 2 at scale (1, 3, 1) along y give 6 - 1 = 5. A capsule shorter
// than its caps gets a cylinder of 0 and is a sphere. The radius follows the larger of the two
// cross scales.
CapsuleDims capsuleDims(float radius, float height, int direction, Vec3 s) {
    int axis = std::clamp(direction, 0, 2);
    float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = std::max(std::fabs(radius) * across, kSmallest);
    return {axis, r, std::max(std::fabs(height) * along - 2 * r, 0.0f)};
}

btCollisionShape* makeCapsule(CapsuleDims c) {
    if (c.axis == 0) return new btCapsuleShapeX(c.radius, c.cylinder);
    if (c.axis == 2) return new btCapsuleShapeZ(c.radius, c.cylinder);
    return new btCapsuleShape(c.radius, c.cylinder);
}

/// Cache key: the shape kind and the exact values it was made from.
class Key {
  public:
    explicit Key(char kind) { text_.push_back(kind); }
    Key& add(float v) {
        // Raw bytes rather than printed digits: two values share a shape only when they are bit
        // for bit equal.
        text_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Key& add(Vec3 v) { return add(v.x).add(v.y).add(v.z); }
    Key& add(const std::string& s) {
        text_ += s;
        // The terminator keeps the end of a name from running into the number bytes that follow.
        text_.push_back('\0');
        return *this;
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

} // namespace

static_assert(sizeof(btScalar) == sizeof(float), "hull points are kept as floats");

// Each member points into the one before it: the tree reads the arrays, and the arrays read the
// mesh's own vertices and indices without copying. Reverse destruction order relies on this
// declaration order. A null shape marks a mesh that could not be used.
struct ShapeFactory::TriangleMesh {
    std::shared_ptr<const MeshData> mesh;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

BuiltShape::BuiltShape() = default;
BuiltShape::BuiltShape(BuiltShape&&) noexcept = default;
BuiltShape& BuiltShape::operator=(BuiltShape&&) noexcept = default;
BuiltShape::~BuiltShape() = default;

ShapeFactory::ShapeFactory() = default;

template <class Make>
std::shared_ptr<btCollisionShape> ShapeFactory::shared(const std::string& key, Make make) {
    // Only a weak reference is kept, so a shape dies with its last user and the next request makes
    // it anew.
    std::weak_ptr<btCollisionShape>& slot = shared_[key];
    if (auto live = slot.lock()) return live;
    std::shared_ptr<btCollisionShape> made(make());
    slot = made;
    // Shapes of shrinking fragments are asked for once each; forget the ones nobody holds any more.
    if (++madeSinceSweep_ >= 1024) {
        // The shape just made is still held here, so its own entry survives the sweep.
        std::erase_if(shared_, [](const auto& e) { return e.second.expired(); });
        madeSinceSweep_ = 0;
    }
    return made;
}
ShapeFactory::~ShapeFactory() = default;

void ShapeFactory::warnOnce(const std::string& message) {
    if (warned_.emplace(message, true).second) log::warn("physics: " + message);
}

// The result is stored even when it has no points, so a missing mesh is looked up once and later
// calls get the same empty hull.
std::shared_ptr<const ShapeFactory::Hull> ShapeFactory::hull(const std::string& name) {
    auto it = hulls_.find(name);
    if (it != hulls_.end()) return it->second;
    auto h = std::make_shared<Hull>();
    auto mesh = MeshLibrary::global().find(name);
    if (mesh && mesh->vertices.size() >= 4) {
        std::vector<btScalar> pts;
        for (Vec3 v : mesh->vertices)
            pts.insert(pts.end(), {v.x, v.y, v.z});
        btConvexHullComputer computer;
        // The last argument limits the shrink to a quarter of the hull's inner radius: with an
        // inner radius of 0.04 the hull shrinks by 0.01, not 0.02. The return value is the shrink
        // really used, negative on failure, in which case the raw points stay.
        btScalar shrunk = computer.compute(pts.data(), 3 * sizeof(btScalar), int(mesh->vertices.size()),
                                           kHullMargin, 0.25f);
        if (shrunk >= 0 && computer.vertices.size() >= 4) {
            pts.clear();
            for (int i = 0; i < computer.vertices.size(); ++i) {
                const btVector3& v = computer.vertices[i];
                pts.insert(pts.end(), {v.x(), v.y(), v.z()});
            }
            h->margin = shrunk;
        }
        if (pts.size() / 3 > kMaxHullVertices) {
            // Support points in a fixed set of directions keep the outline with far fewer vertices.
            btConvexHullShape dense(pts.data(), int(pts.size() / 3), 3 * sizeof(btScalar));
            // Support points include the margin, so anything above 0 would inflate the sampled
            // hull.
            dense.setMargin(0);
            btShapeHull reduced(&dense);
            reduced.buildHull(0);
            pts.clear();
            for (int i = 0; i < reduced.numVertices(); ++i) {
                const btVector3& v = reduced.getVertexPointer()[i];
                pts.insert(pts.end(), {v.x(), v.y(), v.z()});
            }
        }
        h->points = std::move(pts);
    }
    hulls_[name] = h;
    return h;
}

std::shared_ptr<const ShapeFactory::TriangleMesh> ShapeFactory::triangles(const std::string& name) {
    auto it = triangleMeshes_.find(name);
    if (it != triangleMeshes_.end()) return it->second;
    auto t = std::make_shared<TriangleMesh>();
    t->mesh = MeshLibrary::global().find(name);
    if (t->mesh && t->mesh->indices.size() >= 3 && !t->mesh->vertices.empty()) {
        btIndexedMesh part;
        part.m_numTriangles = int(t->mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(t->mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = int(t->mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(t->mesh->vertices.data());
        // Bullet reads three floats at the start of each stride, so Vec3 has to begin with x, y
        // and z as floats.
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        t->arrays = std::make_unique<btTriangleIndexVertexArray>();
        t->arrays->addIndexedMesh(part, PHY_INTEGER);
        t->shape = std::make_unique<btBvhTriangleMeshShape>(t->arrays.get(), true, true);
    }
    triangleMeshes_[name] = t;
    return t;
}

BuiltShape ShapeFactory::buildMesh(const ShapeDesc& d, Vec3 s, bool forBody) {
    BuiltShape out;
    // Triangles serve colliders without a body only; on a body the mesh falls through to its hull
    // even when convex is false.
    if (!d.convex && !forBody) {
        auto t = triangles(d.mesh);
        if (!t->shape) return out;
        out.shape = shared(Key('t').add(d.mesh).add(s).text(),
                           [&] { return new btScaledBvhTriangleMeshShape(t->shape.get(), toBt(s)); });
        // The scaled shape holds a bare pointer to the unscaled tree.
        out.keep = t;
        return out;
    }
    auto h = hull(d.mesh);
    if (h->points.empty()) return out;
    out.shape = shared(Key('h').add(d.mesh).add(s).text(), [&] {
        auto* shape =
            new btConvexHullShape(h->points.data(), int(h->points.size() / 3), 3 * sizeof(btScalar));
        // The margin is uniform but the scale need not be, so the smallest axis decides. A 0.02
        // margin at scale 0.5 becomes 0.01; at 0.05 it would be 0.001 and is raised to 0.002.
        shape->setMargin(std::max(h->margin * smallest(s), 0.002f));
        shape->setLocalScaling(toBt(s));
        return shape;
    });
    return out;
}

BuiltShape ShapeFactory::buildHeightField(const ShapeDesc& d, Vec3 s, bool forBody) {
    BuiltShape out;
    if (forBody) {
        warnOnce("a height field cannot move with a body");
        return out;
    }
    const HeightGrid* g = d.heights.get();
    int res = g ? g->resolution : 0;
    if (res < 2 || g->samples.size() < size_t(res) * size_t(res)) {
        warnOnce("a height field needs resolution x resolution samples, at least 2 x 2");
        return out;
    }
    auto metres = std::make_shared<std::vector<float>>(size_t(res) * size_t(res));
    for (size_t i = 0; i < metres->size(); ++i)
        (*metres)[i] = g->samples[i] * d.size.y;
    auto [lo, hi] = std::minmax_element(metres->begin(), metres->end());
    // A flat terrain still gets a height range of 1 mm.
    float minH = *lo, maxH = std::max(*hi, *lo + kSmallest);
    auto* field = new btHeightfieldTerrainShape(res, res, metres->data(), minH, maxH, 1, false);
    // The samples are the corners of the cells: 101 samples over 100 m make 100 cells of 1 m.
    float dx = d.size.x / float(res - 1), dz = d.size.z / float(res - 1);
    field->setLocalScaling(btVector3(dx * s.x, s.y, dz * s.z));
    // Bullet centres the grid on its bounds; our terrain's entity sits at the lower corner.
    out.offset = {d.size.x * s.x * 0.5f, (minH + maxH) * 0.5f * s.y, d.size.z * s.z * 0.5f};
    out.shape.reset(field);
    // Bullet keeps a pointer to the heights and does not copy them.
    out.keep = metres;
    return out;
}

BuiltShape ShapeFactory::build(const ShapeDesc& d, Vec3 entityScale, bool forBody) {
    BuiltShape out;
    Vec3 s = absScale(entityScale);
    // The offset takes the signed scale, so a mirrored entity mirrors the centre although the
    // shape itself uses absolute values.
    out.offset = scale(d.center, entityScale);
    switch (d.kind) {
    case ShapeDesc::Kind::Box: {
        Vec3 half = boxHalf(d.size, s);
        out.shape = shared(Key('b').add(half).text(), [&] { return makeBox(half); });
        break;
    }
    case ShapeDesc::Kind::Sphere: {
        float r = std::max(std::fabs(d.radius) * largest(s), kSmallest);
        out.shape = shared(Key('s').add(r).text(), [&] { return new btSphereShape(r); });
        break;
    }
    case ShapeDesc::Kind::Capsule: {
        CapsuleDims c = capsuleDims(d.radius, d.height, d.direction, s);
        out.shape = shared(Key('c').add(float(c.axis)).add(c.radius).add(c.cylinder).text(),
                           [&] { return makeCapsule(c); });
        break;
    }
    case ShapeDesc::Kind::Mesh:
        out = buildMesh(d, s, forBody);
        break;
    case ShapeDesc::Kind::Plane:
        if (forBody) {
            warnOnce("a plane cannot move with a body");
            break;
        }
        // A plane has no dimensions, so one shape facing up serves all of them.
        out.shape = shared(Key('p').text(), [] { return new btStaticPlaneShape(btVector3(0, 1, 0), 0); });
        break;
    case ShapeDesc::Kind::HeightField:
        out = buildHeightField(d, s, forBody);
        break;
    }
    if (!out.shape && d.kind == ShapeDesc::Kind::Mesh) warnOnce("no usable mesh \"" + d.mesh + "\"");
    return out;
}

} // namespace destruct::physics
