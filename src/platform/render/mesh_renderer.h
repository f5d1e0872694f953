// MeshRenderer: draws the entity's MeshFilter mesh with a shared material or a per-object copy.
#pragma once

#include "platform/render/material.h"
#include "platform/scene/component.h"

#include <memory>
#include <string>

namespace destruct {

template <class T> class RenderList;

class MeshRenderer : public Component {
    DESTRUCT_COMPONENT(MeshRenderer)
  public:
    /// Designer field "material": a MaterialLibrary name. (A C++ member named `material` would clash
    /// with `material()`, so the member carries the longer name.)
    std::string materialName = "Default";
    bool castShadows = true;
    bool receiveShadows = true;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    /// The material this renderer shares: the one set last, or the library's material named
    /// `materialName` ("Default" when unknown). Never null.
    std::shared_ptr<Material> sharedMaterial() const;
    /// Shares `m` (null: back to the library's "Default"); `materialName` follows its name.
    void setSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own copy, made on first use from the shared material and named
    /// name + " (Instance)", then shared by this renderer alone; later calls return the same copy.
    std::shared_ptr<Material> material();

  private:
    friend class RenderList<MeshRenderer>;
    int renderSlot = -1;
    mutable std::shared_ptr<Material> shared_;
    mutable std::string boundName_;
    std::shared_ptr<Material> own_;
};

} // namespace destruct
