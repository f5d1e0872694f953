// The console owner "Builder": every operation of the level editor, the aim, and its live state.
#include "builder/builder.h"

#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace destruct {
namespace {

using B = Builder;

// The console method is registered with a void result: the Routine that start creates goes to the
// builder's startRoutine, so the caller gets no handle and cannot wait for the end of the
// operation.
template <class Fn> MethodFn routine(Fn start) {
    return detail::bindCallable<B, void>([start](B* b) { b->startRoutine(start(b)); });
}

// The bool exists only so that the lambda runs during static initialisation, which fills the
// tables without an explicit call. The owner is given as a function because B::B has to be read
// when the console asks for it; a pointer taken here would be fixed before a builder need exist.
const bool kConsole = [] {
    Reflection::owner("Builder", B::kTypeName, [] { return static_cast<Component*>(B::B.get()); });
    TypeReflection& t = Reflection::type(B::kTypeName);
    auto& m = t.methods;
    m["BuildStart"] = bindMethod(&B::BuildStart);
    m["GoBuildStart"] = bindMethod(&B::GoBuildStart);
    m["Play"] = bindMethod(&B::Play);
    m["ResetBuildToPlay"] = bindMethod(&B::ResetBuildToPlay);
    m["RestartMap"] = bindMethod(&B::RestartMap);
    m["StopAll"] = bindMethod(&B::StopAll);
    m["Back"] = bindMethod(&B::Back);
    m["BuilderOff"] = bindMethod(&B::BuilderOff);
    m["Clear"] = bindMethod(&B::Clear);
    m["ClearMap"] = bindMethod(&B::ClearMap);
    m["MapChangeWant"] = bindMethod(&B::MapChangeWant);
    m["GoMapChange"] = bindMethod(&B::GoMapChange);
    m["MapChange"] = bindMethod(&B::MapChange);
    m["DismissDialogs"] = bindMethod(&B::DismissDialogs);
    // GetCurrentMapString is overloaded, so its plain address would be ambiguous; the lambda picks
    // the form without arguments, which collects the tagged objects itself.
    m["GetCurrentMapString"] =
        detail::bindCallable<B, std::string>([](B* b) { return b->GetCurrentMapString(); });
    // Save returns a Routine, which has to be handed to startRoutine for its steps to run. The
    // slot number comes from the caller here, while SaveMap uses curMap.
    m["Save"] = detail::bindCallable<B, void, int>([](B* b, int n) { b->startRoutine(b->Save(n)); });
    m["SaveMap"] = bindMethod(&B::SaveMap);
    // Unlike LoadMap, this neither stops running routines nor clears the scene and the history
    // first, so the slot's objects are built in addition to those already standing.
    m["Load"] = detail::bindCallable<B, void, int, bool>(
        [](B* b, int n, bool replaceCam) { b->startRoutine(b->Load(n, replaceCam)); });
    m["LoadMap"] = bindMethod(&B::LoadMap);
    // The empty last argument means no parent entity, which makes this an editor build:
    // editorBuild_ tracks it, so finishBuild and dropBuild can reach it.
    m["LoadFromString"] = detail::bindCallable<B, void, std::string>(
        [](B* b, std::string text) { b->startRoutine(b->LoadFromString(std::move(text), false, {})); });
    m["CopyMapToClipboard"] = bindMethod(&B::CopyMapToClipboard);
    m["LoadMapFromClipBoard"] = bindMethod(&B::LoadMapFromClipBoard);
    m["BuilderRestart"] = routine([](B* b) { return b->BuilderRestart(); });
    m["SpawnBox"] = bindMethod(&B::SpawnBox);
    m["DeleteBox"] = bindMethod(&B::DeleteBox);
    // The corners arrive as six plain numbers and are put together into two Vec3 values here,
    // first x, y, z of one corner and then of the other.
    m["SelectArea"] = detail::bindCallable<B, int, float, float, float, float, float, float>(
        [](B* b, float x0, float y0, float z0, float x1, float y1, float z1) {
            return b->SelectArea({x0, y0, z0}, {x1, y1, z1});
        });
    m["selectionCount"] = detail::bindCallable<B, int>([](B* b) { return b->selectionCount(); });
    m["DeleteSelection"] = bindMethod(&B::DeleteSelection);
    m["CopySelection"] = bindMethod(&B::CopySelection);
    m["MoveSelection"] = bindMethod(&B::MoveSelection);
    // The result is the number of blocks laid, 0 when the call is refused. With an offsetX of 0.5
    // a cell is 1 wide, so going from x 0 to x 3 at one z covers four cells, both ends included;
    // cells already taken are skipped and not counted.
    m["FillArea"] = detail::bindCallable<B, int, float, float, float, float, float, float>(
        [](B* b, float x0, float y0, float z0, float x1, float y1, float z1) {
            return b->FillArea({x0, y0, z0}, {x1, y1, z1});
        });
    m["BlockDead"] = bindMethod(&B::BlockDead);
    m["RotateByAxis"] = bindMethod(&B::RotateByAxis);
    m["ExtraOffsetX"] = bindMethod(&B::ExtraOffsetX);
    m["ExtraOffsetY"] = bindMethod(&B::ExtraOffsetY);
    m["ExtraOffsetZ"] = bindMethod(&B::ExtraOffsetZ);
    // The aim set here takes precedence over camera and pointer in castAim. DeleteBox casts that
    // ray itself, but SpawnBox places at the preview's position, so movePreview has to run in
    // between for the new aim to decide where the object goes.
    m["AimAt"] = bindMethod(&B::AimAt);
    m["AimCamera"] = bindMethod(&B::AimCamera);
    m["SwitchInventory"] = bindMethod(&B::SwitchInventory);
    m["CloseInventory"] = bindMethod(&B::CloseInventory);
    m["SetInventoryItem"] = bindMethod(&B::SetInventoryItem);
    m["SetInventoryBlock"] = bindMethod(&B::SetInventoryBlock);
    m["MaterialChange"] = bindMethod(&B::MaterialChange);
    m["SmartBuilder"] = bindMethod(&B::SmartBuilder);
    m["Undo"] = bindMethod(&B::Undo);
    m["Redo"] = bindMethod(&B::Redo);
    m["UpdateMatchRate"] = bindMethod(&B::UpdateMatchRate);
    m["PlaceWorkshopCamera"] = bindMethod(&B::PlaceWorkshopCamera);
    m["CheckWrokshopAvalability"] = bindMethod(&B::CheckWrokshopAvalability);
    m["Workshop"] = bindMethod(&B::Workshop);
    m["StartWorkShop"] = routine([](B* b) { return b->StartWorkShop(); });
    m["AcceptZBA"] = bindMethod(&B::AcceptZBA);
    m["DeclineZBA"] = bindMethod(&B::DeclineZBA);
    m["CloseWorkshop"] = bindMethod(&B::CloseWorkshop);
    m["LoadMapWorkshop"] = bindMethod(&B::LoadMapWorkshop);
    m["LoadMapWorkshopString"] = detail::bindCallable<B, void, std::string, std::string>(
        [](B* b, std::string s, std::string r) { b->LoadMapWorkshopString(s, r); });
    m["SetAvailabiliteis"] =
        detail::bindCallable<B, void, std::string>([](B* b, std::string a) { b->SetAvailabiliteis(a); });
    m["ChangePrivateStatus"] = bindMethod(&B::ChangePrivateStatus);
    m["TogglePrivate"] = bindMethod(&B::TogglePrivate);
    m["SwitchWorkshopMap"] = bindMethod(&B::SwitchWorkshopMap);
    m["WantUploadWorkshop"] = bindMethod(&B::WantUploadWorkshop);
    m["UploadMapWorkshop"] = bindMethod(&B::UploadMapWorkshop);
    // CheckMapMatch is called on the class, so the builder parameter stays unnamed; it is there
    // because the binding passes an instance first.
    m["CheckMapMatch"] = detail::bindCallable<B, float, std::string, std::string>(
        [](B*, std::string n, std::string o) { return B::CheckMapMatch(n, o); });
    m["UpdatePartsWorkshop"] = bindMethod(&B::UpdatePartsWorkshop);
    m["EULAview"] = bindMethod(&B::EULAview);

    // These functions run at the time of reading, so they report the current state rather than a
    // copy. The cast from Component to B relies on the table being the one registered under
    // B::kTypeName. Where a widget or the preview is absent the answer is a JSON null.
    auto& p = t.properties;
    p["previewId"] = [](Component* c) {
        auto* b = static_cast<B*>(c);
        return b->demoPlace ? nlohmann::json(b->demoPlace->id()) : nlohmann::json();
    };
    p["previewPosition"] = [](Component* c) {
        auto* b = static_cast<B*>(c);
        if (!b->demoPlace) return nlohmann::json();
        Vec3 v = b->demoPlace->transform().position();
        return nlohmann::json::array({v.x, v.y, v.z});
    };
    // "valid" or "invalid": which of the two tints the preview wears.
    p["previewTint"] = [](Component* c) {
        auto* b = static_cast<B*>(c);
        // A preview without a MeshRenderer of its own is tinted through its Placable instead, so
        // there is no single material to compare and the answer is null. The size check protects
        // the read of demoMat[1] below.
        auto* r = b->demoPlace ? b->demoPlace->get<MeshRenderer>() : nullptr;
        if (!r || b->demoMat.size() < 2) return nlohmann::json();
        // Materials are compared by identity: only demoMat[1] itself reads as invalid, and a
        // preview that has not been tinted yet therefore reads as valid.
        return nlohmann::json(r->sharedMaterial() == b->demoMat[1] ? "invalid" : "valid");
    };
    p["undoCount"] = [](Component* c) { return nlohmann::json(static_cast<B*>(c)->undoCount()); };
    p["redoCount"] = [](Component* c) { return nlohmann::json(static_cast<B*>(c)->redoCount()); };
    // The bounds belong to the last text build: LoadFromString resets them and buildNextRecord
    // widens them. SpawnBox, FillArea and DeleteBox leave them alone, so they can differ from what
    // stands in the scene.
    p["minPos"] = [](Component* c) { return nlohmann::json(static_cast<B*>(c)->minPos); };
    p["maxPos"] = [](Component* c) { return nlohmann::json(static_cast<B*>(c)->maxPos); };
    // A missing label gives null and an empty label gives an empty string, so the two can be told
    // apart. The readers below capture this helper by value because it is a local that is gone
    // once registration ends.
    auto text = [](const Ref<Text>& t) { return t ? nlohmann::json(t->text) : nlohmann::json(); };
    p["workshopSlotText"] = [text](Component* c) { return text(static_cast<B*>(c)->curWorkShopSlotT); };
    p["ratingText"] = [text](Component* c) { return text(static_cast<B*>(c)->ratingT); };
    p["matchRateText"] = [text](Component* c) { return text(static_cast<B*>(c)->matchRateT); };
    p["localPartsText"] = [text](Component* c) { return text(static_cast<B*>(c)->localPartsT); };
    p["serverPartsText"] = [text](Component* c) { return text(static_cast<B*>(c)->serverPartsT); };
    p["privateMap"] = [](Component* c) {
        auto* b = static_cast<B*>(c);
        return b->privateMapTgl ? nlohmann::json(b->privateMapTgl->isOn()) : nlohmann::json();
    };
    p["workshopButtonShown"] = [](Component* c) {
        auto* b = static_cast<B*>(c);
        return b->workshopButton ? nlohmann::json(b->workshopButton->activeInHierarchy()) : nlohmann::json();
    };
    p["enabled"] = [](Component* c) { return nlohmann::json(c->enabled()); };
    return true;
}();

} // namespace
} // namespace destruct
