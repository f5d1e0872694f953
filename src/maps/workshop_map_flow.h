// What the workshop client's replies ask of the map flow: community maps arriving or missing.
#pragma once

#include "maps/map_links.h"

#include <string>

namespace destruct {

/// The map flow's side of community maps; `Mapper` registers itself.
class WorkshopMapFlow {
  public:
    virtual ~WorkshopMapFlow() = default;
    /// The server holds `val` community maps.
    virtual void MaxRandomValue(int val) = 0;
    /// A community map arrived: its text and its owner's name (may be empty).
    virtual void LoadedMap(const std::string& mapString, const std::string& ownerName) = 0;
    /// A random-map reply carried no usable map.
    virtual void NoMapsAvailable() = 0;

    static inline MapLink<WorkshopMapFlow> link;
};

} // namespace destruct
