// MapLayout: a map template's blocks written as compact repeat records, expanded into the template's
// children.
#pragma once

#include "platform/scene/component.h"

#include <string>
#include <vector>

namespace destruct {

class Template;
class TemplateLibrary;

/// Inclusive index ranges (x, y, z) of a piece's repeats that are left out: doors, gates, windows.
struct MapGap {
    Vec3 from;
    Vec3 to;

    void visitFields(FieldVisitor& v) {
        v.field("from", from);
        v.field("to", to);
    }
    bool contains(int x, int y, int z) const;
};

/// One block template repeated along the map's axes, or around a ring.
struct MapPiece {
    TemplateRef block;    ///< the template each repeat copies
    std::string name;     ///< name of the copies; the template root's name when empty
    Vec3 position;        ///< centre of the first repeat (rows) or of the ring, in the map root's axes, m
    Vec3 rotation;        ///< Euler angles of every repeat, degrees
    int countX = 1;       ///< repeats along x, or around the ring
    int countY = 1;       ///< layers
    int countZ = 1;       ///< repeats along z (rows only)
    Vec3 step;            ///< metres between repeats: x along countX, y between layers, z along countZ
    Vec3 oddShift;        ///< rows: extra offset of every odd layer (a brick bond), m
    float radius = 0;     ///< > 0 lays countX repeats a layer on a ring of this radius, each facing out
    float arc = 360;      ///< degrees of the ring the repeats spread over
    float startAngle = 0; ///< ring: yaw of the first repeat, degrees
    float oddTurn = 0;    ///< ring: extra yaw of every odd layer, degrees
    std::vector<MapGap> gaps;

    void visitFields(FieldVisitor& v);
    int total() const;
};

/// Lives on a map template's root. Loading the catalogue expands it once into real children of the
/// template, so a map is cloned like any template; the live copy keeps the records and does nothing.
class MapLayout : public Component {
    DESTRUCT_COMPONENT(MapLayout)
  public:
    std::vector<MapPiece> pieces;

    void visitFields(FieldVisitor& v) override;

    /// Adds the pieces of the root's MapLayout as children of the template's root, once, copying block
    /// templates found in `library`; returns one message per problem, naming the template and the piece.
    /// A template without MapLayout is left alone.
    static std::vector<std::string> expand(Template& t, const TemplateLibrary& library);
    /// Most repeats one map may expand to.
    static constexpr int kMaxBlocks = 20000;

  private:
    bool expanded_ = false;
};

} // namespace destruct
