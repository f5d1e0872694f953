// What the workshop client's replies ask of the level editor (the map flow's side is in maps).
#pragma once

#include "maps/map_links.h"
#include "maps/workshop_map_flow.h"

#include <string>

namespace destruct {

/// The level editor's workshop panel; the editor registers itself when it joins the scene.
class WorkshopEditor {
  public:
    virtual ~WorkshopEditor() = default;
    /// A workshop slot came back: its map text and its rating text (a number or "-").
    virtual void LoadMapWorkshopString(const std::string& str, const std::string& ratingstr) = 0;
    /// The account's availability list: one entry a slot, separated by "|", "1" public.
    virtual void SetAvailabiliteis(const std::string& avs) = 0;
    /// An upload was accepted.
    virtual void UpdateMatchRate() = 0;
    /// Opens the workshop panel (after a manual login).
    virtual void Workshop() = 0;
    /// Uploads the shown slot (after the first login of a new account).
    virtual void UploadMapWorkshop(bool fromPanel) = 0;

    static inline MapLink<WorkshopEditor> link;
};

} // namespace destruct
