// The console owner "Mapper": its operations and live state.
#include "maps/mapper.h"

#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"

#include <algorithm>

namespace destruct {
namespace {

// Registers the Mapper with the reflection tables, so that its operations can be called and its
// live state read by name. Lookups go through Mapper::M and so reach the map flow running at that
// moment. Operations that return a Routine are wrapped to be started on the component; the others
// are bound directly or through a small adapter. Properties are worked out at each read, and those
// that describe a map give null when there is none.
nlohmann::json entityId(const Ref<Entity>& e) {
    return e ? nlohmann::json(e->id()) : nlohmann::json();
}

// The lambda runs during static initialisation, before awake has set Mapper::M, so the owner is
// given as a function that reads M when asked.
const bool kConsole = [] {
    Reflection::owner("Mapper", Mapper::kTypeName, [] { return static_cast<Component*>(Mapper::M.get()); });
    TypeReflection& t = Reflection::type(Mapper::kTypeName);
    t.methods["MapViewer"] = bindMethod(&Mapper::MapViewer);
    t.methods["MapSwitch"] = bindMethod(&Mapper::MapSwitch);
    t.methods["SwitchPack"] = bindMethod(&Mapper::SwitchPack);
    t.methods["Play"] = bindMethod(&Mapper::Play);
    t.methods["Back"] = bindMethod(&Mapper::Back);
    t.methods["BuildMod"] = bindMethod(&Mapper::BuildMod);
    t.methods["RestartCurrentMap"] = bindMethod(&Mapper::RestartCurrentMap);
    t.methods["PausePress"] = bindMethod(&Mapper::PausePress);
    t.methods["SetTerrainTo"] = bindMethod(&Mapper::SetTerrainTo);
    t.methods["getCurrentTerrainID"] = bindMethod(&Mapper::getCurrentTerrainID);
    t.methods["Deactivate"] = bindMethod(&Mapper::Deactivate);
    t.methods["GoScene"] = bindMethod(&Mapper::GoScene);
    t.methods["Starter"] =
        detail::bindCallable<Mapper, void>([](Mapper* m) { m->startRoutine(m->Starter()); });
    t.methods["PhysicsLower"] =
        detail::bindCallable<Mapper, void>([](Mapper* m) { m->startRoutine(m->PhysicsLower()); });
    t.methods["MaxRandomValue"] = bindMethod(&Mapper::MaxRandomValue);
    t.methods["SetStartValue"] = bindMethod(&Mapper::SetStartValue);
    t.methods["RandomMap"] = bindMethod(&Mapper::RandomMap);
    t.methods["LoadedMap"] = detail::bindCallable<Mapper, void, std::string, std::string>(
        [](Mapper* m, std::string text, std::string owner) { m->LoadedMap(text, owner); });
    t.methods["NoMapsAvailable"] = bindMethod(&Mapper::NoMapsAvailable);
    // Goes straight to the build, without LoadedMap's length and record checks, and names the root
    // after whatever ownerName already holds. The text is moved in because the routine keeps its
    // own string while it waits.
    t.methods["RandomMapPrepare"] = detail::bindCallable<Mapper, void, std::string>(
        [](Mapper* m, std::string text) { m->startRoutine(m->RandomMapPrepare(std::move(text))); });
    t.methods["RestartRoutine"] =
        detail::bindCallable<Mapper, void>([](Mapper* m) { m->startRoutine(m->RestartRoutine()); });
    t.properties["gams"] = [](Component*) { return nlohmann::json(Mapper::gams()); };
    t.properties["cmapId"] = [](Component* c) { return entityId(static_cast<Mapper*>(c)->cmap); };
    t.properties["lastmapId"] = [](Component* c) { return entityId(static_cast<Mapper*>(c)->lastmap); };
    t.properties["packCount"] = [](Component* c) {
        return nlohmann::json(static_cast<Mapper*>(c)->mappacks.size());
    };
    // In the order of mappacks, so cpack indexes this array too: packs of 12 and 8 maps give [12,
    // 8].
    t.properties["mapCounts"] = [](Component* c) {
        nlohmann::json counts = nlohmann::json::array();
        for (auto& p : static_cast<Mapper*>(c)->mappacks)
            counts.push_back(p.maps.size());
        return counts;
    };
    t.properties["mapName"] = [](Component* c) {
        auto* m = static_cast<Mapper*>(c);
        return m->cmap ? nlohmann::json(m->cmap->name()) : nlohmann::json();
    };
    // What stands of the map: its pieces (a broken block's fragments are not among them) and the
    // height of the lowest one's centre, so a script sees a map sink or fall out of the world.
    t.properties["cmapPieces"] = [](Component* c) {
        auto* m = static_cast<Mapper*>(c);
        if (!m->cmap) return nlohmann::json();
        const Transform& root = m->cmap->transform();
        float lowest = 0;
        std::size_t live = 0;
        for (std::size_t i = 0; i < root.childCount(); ++i) {
            const Entity& piece = *root.child(i);
            // A piece already marked for destruction can still be among the children, so it is
            // left out of both figures.
            if (piece.destroying()) continue;
            float y = piece.transform().position().y;
            // The first live piece sets the height outright, or the initial 0 would win over a map
            // standing above it: pieces at 12 and 10 give 12, then 10.
            lowest = live++ == 0 ? y : std::min(lowest, y);
        }
        // A bare root gives a count of 0 and a null height, since 0 would read as a real one.
        return nlohmann::json{{"count", live}, {"lowest", live ? nlohmann::json(lowest) : nlohmann::json()}};
    };
    return true;
}();

} // namespace
} // namespace destruct
