// Builder: the workshop panel: the account's five server slots, upload, load, privacy and the match rate.
#include "builder/builder.h"

#include "platform/core/log.h"
#include "platform/input/open_url.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "workshop/database_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace destruct {

namespace {

// Keeps the editor, the stored map slot and one server slot in step for the workshop panel.
// Opening the panel asks for the agreement first, then, when logged in, stores the local map and
// requests the server's text through DatabaseManager. LoadMapWorkshopString takes in a map text,
// keeps it in lastloadedmap and rebuilds the editor from it. The match rate and the upload work on
// the stored text of slot curMap, not on the objects in the editor, so unsaved edits count only
// after a save.
void show(const Ref<Entity>& e, bool on) {
    if (e) e->setActive(on);
}

void setText(const Ref<Text>& t, const std::string& s) {
    if (t) t->text = s;
}

DatabaseManager* client() {
    return DatabaseManager::instance.get();
}

// True implies a non-null manager, so callers may dereference client() straight after this test.
bool loggedIn() {
    DatabaseManager* db = client();
    return db && db->isLoggedIn();
}

/// The panel's content: the workshop panel's second child.
Entity* panelContent(const Ref<Entity>& panel) {
    if (!panel) return nullptr;
    return panel->transform().child(1);
}

void notice(const std::string& text) {
    if (DatabaseManager* db = client()) db->ThrowMessage(text, false, true, 4);
    log::info(text);
}

/// The agreement is accepted: the panel's content shows, and a known account stores the local map and
/// asks for the shown slot.
void openPanelContent(Builder& b) {
    show(b.workshopAgreement, false);
    if (Entity* content = panelContent(b.workshopPanel)) content->setActive(true);
    show(b.previewCamera, true);
    if (loggedIn()) b.startRoutine(b.StartWorkShop());
}

} // namespace

// Slot 3 is read from key "Map3". A slot never stored gives an empty text, which recordCount turns
// into 0 parts.
std::string Builder::localSlotText() const {
    PrefStore& store = PrefStore::current();
    const std::string key = "Map" + std::to_string(curMap);
    return store.has(key) ? store.getString(key) : std::string();
}

void Builder::Workshop() {
    show(workshopPanel, true);
    if (!PrefStore::current().has(prefkey::kZBAgreement)) {
        show(workshopAgreement, true);
        show(previewCamera, false);
        return;
    }
    openPanelContent(*this);
}

Routine Builder::StartWorkShop() {
    // The local map is stored first: the server copy is about to replace it in the editor.
    RoutineHandle saving = startRoutine(Save(curMap));
    co_await waitFor(saving);
    LoadMapWorkshop(false);
    UpdateMatchRate();
}

void Builder::AcceptZBA() {
    PrefStore::current().setString(prefkey::kZBAgreement, "");
    // The first opening goes the way of every later one: the unsaved edits are stored before the
    // server copy replaces them.
    openPanelContent(*this);
}

void Builder::DeclineZBA() {
    PrefStore::current().remove(prefkey::kZBAgreement);
    show(workshopPanel, false);
}

void Builder::CloseWorkshop() {
    show(workshopPanel, false);
}

void Builder::EULAview() {
    openUrl(eulaUrl);
}

void Builder::LoadMapWorkshop(bool saveit) {
    save = saveit;
    if (!saveit) saved = false; // the editor is about to hold a map that is not the saved slot
    if (loggedIn()) client()->LoadMapString(workshopSlot);
}

void Builder::LoadMapWorkshopString(const std::string& str, const std::string& ratingstr) {
    // A server copy too big to build leaves the editor and the panel as they are.
    if (!maptext::withinRecordCap(str)) {
        save = false;
        startRoutine(refuseMapText(maptext::countRecords(str)));
        return;
    }
    stopAllRoutines();
    isLoading = false; // a load cut short must not keep refusing the clear
    Clear();
    if (str.size() <= 1) return;
    setText(ratingT, ratingstr);
    lastloadedmap = str;
    UpdateMatchRate();
    startRoutine(LoadFromString(str, true, Ref<Entity>()));
}

void Builder::SetAvailabiliteis(const std::string& avs) {
    std::vector<std::string> list;
    size_t from = 0;
    for (size_t at = avs.find('|'); at != std::string::npos; at = avs.find('|', from)) {
        list.push_back(avs.substr(from, at - from));
        from = at + 1;
    }
    list.push_back(avs.substr(from));
    // Only "1" means public, and a slot beyond the list counts as private. With "1|0|1" and
    // workshopSlot 1 the entry is "0", so the private toggle goes on.
    const bool isPublic = workshopSlot >= 0 && workshopSlot < static_cast<int>(list.size()) &&
                          list[static_cast<size_t>(workshopSlot)] == "1";
    TogglePrivate(!isPublic);
}

// The toggle says private while the server flag says available, hence the inversion: true sends 0.
void Builder::ChangePrivateStatus(bool status) {
    if (DatabaseManager* db = client()) db->SetMapAvailable(workshopSlot, status ? 0 : 1);
}

void Builder::TogglePrivate(bool status) {
    if (privateMapTgl) privateMapTgl->setIsOnWithoutNotify(status);
}

void Builder::SwitchWorkshopMap(bool next) {
    // Wraps at both ends: with five slots, stepping back from 0 gives -1, then 4, shown as "5/5".
    workshopSlot += next ? 1 : -1;
    if (workshopSlot > kWorkshopSlots - 1) workshopSlot = 0;
    if (workshopSlot < 0) workshopSlot = kWorkshopSlots - 1;
    setText(curWorkShopSlotT, std::to_string(workshopSlot + 1) + "/" + std::to_string(kWorkshopSlots));
    if (loggedIn()) client()->LoadMapString(workshopSlot);
}

std::string Builder::shareNote(int records) {
    auto blocks = [](int n) { return n == 1 ? " block" : " blocks"; };
    if (records <= kUploadMin) {
        const int n = kUploadMin + 1 - records;
        return std::to_string(n) + " more" + blocks(n) + " to share this map";
    }
    if (records > kUploadMax) {
        const int n = records - kUploadMax;
        return std::to_string(n) + blocks(n) + " too many to share this map";
    }
    return {};
}

void Builder::UpdatePartsWorkshop() {
    const int local = workshopmatch::recordCount(localSlotText());
    setText(localPartsT, std::to_string(local));
    setText(shareNoteT, shareNote(local));
    setText(serverPartsT, std::to_string(workshopmatch::recordCount(lastloadedmap)));
}

void Builder::UpdateMatchRate() {
    UpdatePartsWorkshop();
    if (lastloadedmap.size() <= 10) {
        setText(matchRateT, "-");
        return;
    }
    setText(matchRateT, workshopmatch::rateText(CheckMapMatch(localSlotText(), lastloadedmap)));
}

void Builder::WantUploadWorkshop() {
    // Argument order matters: the size limit in CheckMapMatch is taken from the second map, here
    // the one to be replaced.
    const float r = CheckMapMatch(localSlotText(), lastloadedmap);
    int v = 0;
    if (ratingT) {
        const std::string& t = ratingT->text;
        // The whole text must be a number: "4.5" parses as 4 but leaves ".5" over, so v is reset
        // to 0.
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || end != t.data() + t.size()) v = 0; // "-" or anything else: no rating
    }
    // Replacing a rated map by a mostly different one needs the player's confirmation.
    if (r < 60 && lastloadedmap.size() > 10 && v > 1) {
        show(matchRateWorning, true);
        return;
    }
    UploadMapWorkshop(false);
}

void Builder::UploadMapWorkshop(bool reset) {
    const std::string t = localSlotText();
    const int c = workshopmatch::recordCount(t);
    // Both limits are checked before anything is sent or cleared, so a refused upload leaves the
    // editor as it was.
    if (c > kUploadMax) return notice("Cannot upload 2000+ objects");
    if (c <= kUploadMin) return notice("Can only upload 50+ objects");
    if (DatabaseManager* db = client()) db->SendMap(t, workshopSlot, reset);
    lastloadedmap = t;
    // The editor may be holding the server's map, so it is emptied and refilled from the local
    // slot.
    Clear();
    startRoutine(Load(curMap, true));
}

void Builder::CheckWrokshopAvalability() {
    if (loggedIn()) {
        show(workshopButton, true);
        return;
    }
    const int c = workshopmatch::recordCount(localSlotText());
    if (c < kUploadMin || c > kUploadMax) {
        log::debug("Not Enought parts:" + std::to_string(c));
        show(workshopButton, false);
        return;
    }
    log::debug("Enought Parts:" + std::to_string(c));
    show(workshopButton, true);
}

void Builder::PlaceWorkshopCamera() {
    if (!previewCamera) return;
    Entity* rig = previewCamera->transform().parent();
    if (!rig) return;
    // Starting from 0 ignores negative extents, and the floor of 1 below keeps the rig's scale
    // from dropping under 1. Extents of 30, 12 and 36 give m = 36 and a scale of 6.
    float m = 0;
    for (size_t a = 0; a < 3; ++a)
        m = std::max(m, maxPos[a] - minPos[a]);
    const float s = std::sqrt(std::max(m, 1.0f));
    rig->transform().setLocalScale({s, s, s});
}

} // namespace destruct
