// The replies of the workshop's two scripts, field by field as the game's client reads them.
#include "server/protocol.h"

#include "maps/map_text.h"
#include "server/form.h"

namespace destruct::server {

namespace {

// Turns the form body of a request into calls on the accounts and the store, and their results
// into short text replies. userstart registers or logs in, while usercontroller picks an action by
// the Asker field. Actions on a player's own slots run through asAccount, which logs the player in
// first and hands the account id on; vote does the login itself to add a text to each refusal.
// Helpers such as this one return an empty optional for a missing or malformed field, and the
// caller decides which reply that becomes. Replies are split at "%", "|" and "/", so the order of
// their parts is fixed.
std::optional<int> slotField(const Form& form) {
    auto text = form.one("Slot");
    if (!text) return std::nullopt;
    auto slot = plainInt(*text);
    if (!slot || *slot < 0 || *slot >= kSlotCount) return std::nullopt;
    return slot;
}

std::string availabilityList(const std::array<bool, kSlotCount>& list) {
    std::string out;
    // The bar goes before each entry but the first: true, false, true gives "1|0|1".
    for (std::size_t i = 0; i < list.size(); ++i)
        out += std::string(i ? "|" : "") + (list[i] ? "1" : "0");
    return out;
}

// "FILTER/FLAG": the filter selector's index, and 1 when the index is 2.
std::optional<MapFilter> filterField(const Form& form) {
    auto params = form.one("Params");
    if (!params) return std::nullopt;
    std::size_t slash = params->find('/');
    if (slash == std::string::npos) return std::nullopt;
    auto index = plainInt(std::string_view(*params).substr(0, slash));
    auto flag = plainInt(std::string_view(*params).substr(slash + 1));
    // The flag has to agree with the index: "0/0", "1/0" and "2/1" pass, while "2/0" and "1/1" are
    // refused.
    if (!index || !flag || *flag != (*index == 2 ? 1 : 0)) return std::nullopt;
    switch (*index) {
    case 0:
        return MapFilter::All;
    case 1:
        return MapFilter::Best;
    case 2:
        return MapFilter::Unvoted;
    default:
        return std::nullopt;
    }
}

// The reply to a login the accounts refused; "" when they did not.
std::string refusal(Auth auth) {
    switch (auth) {
    case Auth::Ok:
        break;
    case Auth::NoUser:
        return "NoUser";
    case Auth::WrongPass:
        return "WrongPass";
    case Auth::Limited:
        return "Limited";
    }
    return "";
}

} // namespace

// Swaps the characters that separate reply fields for look-alikes, since a name such as "a/b"
// would otherwise shift the fields after it in randomMap's reply. Going byte by byte is enough: in
// UTF-8 the bytes of a longer character are never equal to an ASCII one.
std::string headerName(std::string_view nickname) {
    std::string out;
    for (char c : nickname) {
        if (c == '/')
            out += "\u2215"; // division slash
        else if (c == '%')
            out += "\u066A"; // Arabic percent sign
        else if (c == '|')
            out += "\u01C0"; // dental click, a bar
        else
            out += c;
    }
    return out;
}

std::string Protocol::userstart(std::string_view body, const std::string& address) {
    auto form = Form::parse(body);
    if (!form) return "WrongInput";
    auto login = form->one("Login");
    auto password = form->one("Password");
    auto registrate = form->one("Registrate");
    if (!login || !password) return "MissingLoginData";
    if (registrate == "true") {
        // Device belongs to a login: a registration that has it is refused, and so is a login
        // without it.
        if (form->has("Device")) return "WrongInput";
        switch (accounts_.registerAccount(*login, *password, address, nullptr)) {
        case Registration::Registered:
            // The client reads these words as they are spelled, "Registred" included, so they must
            // not be corrected here alone.
            return "Registred";
        case Registration::Exists:
            return "Exist";
        case Registration::BadNickname:
            return "BadNickname";
        case Registration::BadPassword:
            return "ShortPassword";
        case Registration::Limited:
            return "Limited";
        }
    }
    // An absent Registrate equals neither "true" nor "false" and ends here.
    if (registrate != "false" || !form->one("Device")) return "WrongInput";
    std::int64_t id = 0;
    Auth auth = accounts_.check(*login, *password, address, &id);
    return auth == Auth::Ok ? "Logged|" + std::to_string(id) : refusal(auth);
}

// The Asker must match exactly. The count and the random map take no address because they involve
// no login.
std::string Protocol::usercontroller(std::string_view body, const std::string& address) {
    auto form = Form::parse(body);
    if (!form) return "WrongInput";
    auto asker = form->one("Asker");
    if (!asker) return "UnknownAsker";
    if (*asker == "getusersmap") return loadSlot(*form, address);
    if (*asker == "setusersmap") return upload(*form, address);
    if (*asker == "setusersmapavailability") return setAvailability(*form, address);
    if (*asker == "getusersamount") return count();
    if (*asker == "getrandommap3") return randomMap(*form);
    if (*asker == "ratemap") return vote(*form, address);
    return "UnknownAsker";
}

// Returns "" once the login is accepted, with `id` then set by the accounts; any other text is the
// reply to send. Unlike userstart, it treats an empty login as missing.
std::string Protocol::authenticate(const Form& form, const std::string& address, std::int64_t* id) {
    auto login = form.one("Login");
    auto password = form.one("Password");
    if (!login || !password || login->empty()) return "MissingLoginData";
    return refusal(accounts_.check(*login, *password, address, id));
}

// `act` runs only after a successful login, so a caller with a wrong password learns nothing about
// the other fields.
std::string Protocol::asAccount(const Form& form, const std::string& address,
                                const std::function<std::string(std::int64_t)>& act) {
    std::int64_t id = 0;
    std::string refused = authenticate(form, address, &id);
    return refused.empty() ? act(id) : refused;
}

// "AVAILABILITY%RECORDS%RATING" and, when the stored text has an environment tail, that tail after
// one more "%": the records stay in field 2 and the rating in field 3 as the client reads them,
// and field 2 + the rest after the rating give back the stored text byte for byte.
std::string Protocol::loadSlot(const Form& form, const std::string& address) {
    return asAccount(form, address, [&](std::int64_t id) -> std::string {
        auto slot = slotField(form);
        if (!slot) return "MissingSlot";
        std::string reply = availabilityList(store_.availability(id)) + "%";
        auto row = store_.slot(id, *slot);
        // An empty slot still gets both separators, so the client finds its records and rating
        // fields, both empty.
        if (!row) return reply + "%";
        // A view into row->text, so `row` has to outlive it. The substr below relies on the
        // records being the start of that text: with "A%E" stored, records "A" and rating 3, the
        // reply ends in "A%3%E".
        std::string_view records = maptext::slotRecords(row->text);
        return reply + std::string(records) + "%" + std::to_string(row->rating) +
               row->text.substr(records.size());
    });
}

std::string Protocol::upload(const Form& form, const std::string& address) {
    return asAccount(form, address, [&](std::int64_t id) -> std::string {
        auto map = form.one("Map");
        auto reset = form.one("Reset");
        auto slot = slotField(form);
        if (!slot) return "MissingSlot";
        if (!map || !maptext::checkMapText(*map, nullptr)) return "MissingMap";
        // The editor's own bounds on an upload, whoever sends it; an empty map empties the slot.
        std::size_t records = maptext::countRecords(*map);
        // Both bounds are themselves allowed. The empty map skips them, and putSlot then deletes
        // the slot.
        if (!map->empty() && (records < kMinUploadRecords || records > kMaxUploadRecords))
            return "MissingMap";
        // A missing Reset differs from both values and is refused here, so it is set when read
        // below.
        if (reset != "0" && reset != "1") return "WrongInput";
        store_.putSlot(id, *slot, *map, *reset == "1");
        return "Sent";
    });
}

std::string Protocol::setAvailability(const Form& form, const std::string& address) {
    return asAccount(form, address, [&](std::int64_t id) -> std::string {
        auto availability = form.one("Availability");
        auto slot = slotField(form);
        if (!slot || (availability != "0" && availability != "1")) return "WrongInput";
        // False means the slot holds no map whose availability could change.
        if (!store_.setAvailability(id, *slot, *availability == "1")) return "MissingData";
        return "Sent";
    });
}

std::string Protocol::count() {
    return std::to_string(store_.publicCount());
}

// "OWNER/SLOT/NAME|OWNVOTE/TOTAL%TEXT": the owner record is what a vote sends back.
std::string Protocol::randomMap(const Form& form) {
    auto idText = form.one("ID");
    auto slotText = form.one("Slot");
    auto asker = idText ? plainInt(*idText) : std::nullopt;
    auto start = slotText ? plainInt(*slotText) : std::nullopt;
    auto filter = filterField(form);
    // Slot is a position in the filtered list here, counted from 1, not one of a player's slots: 1
    // asks the store for position 0. There is no upper bound to check, as PgStore wraps positions
    // past the end.
    if (!asker || !start || *start < 1 || !filter) return "MissingSlot";
    if (store_.publicCount() == 0) return "NoMaps";
    auto map = store_.publicMap(*start - 1, *filter, *asker);
    if (!map) return "NoMaps";
    return std::to_string(map->owner) + "/" + std::to_string(map->slot) + "/" + headerName(map->ownerName) +
           "|" + std::to_string(map->ownVote) + "/" + std::to_string(map->rating) + "%" + map->text;
}

// Replies carry a "%" so that the client reads their first field; the second is for its log.
std::string Protocol::vote(const Form& form, const std::string& address) {
    std::int64_t id = 0;
    std::string refused = authenticate(form, address, &id);
    if (refused == "MissingLoginData") return "MissingLoginData%Log in to vote";
    if (refused == "NoUser") return "NoUser%No such account";
    if (refused == "WrongPass") return "WrongPass%Wrong password";
    if (refused == "Limited") return "Limited%Too many failed logins; try again later";
    // The field names mislead in this request: Slot carries the vote, and Map carries the owner
    // record that randomMap sent.
    auto value = form.one("Slot");
    auto record = form.one("Map");
    if (value != "0" && value != "1") return "WrongInput%A vote is 1 (up) or 0 (down)";
    std::optional<int> owner, slot;
    if (record) {
        std::size_t a = record->find('/');
        // Without the test for npos, a + 1 would wrap to 0 and the search would start over. For
        // "7/2/Bob" the slashes are at 1 and 3, giving owner 7 and slot 2; the name is ignored,
        // but the slash before it is required.
        std::size_t b = a == std::string::npos ? a : record->find('/', a + 1);
        if (b != std::string::npos) {
            owner = plainInt(std::string_view(*record).substr(0, a));
            slot = plainInt(std::string_view(*record).substr(a + 1, b - a - 1));
        }
    }
    if (!owner || !slot || *slot < 0 || *slot >= kSlotCount) return "MissingMap%No such public map";
    // The store takes 1 for up and -1 for down, so the client's "0" becomes -1.
    switch (store_.vote(id, *owner, *slot, *value == "1" ? 1 : -1)) {
    case VoteResult::Counted:
        return "Sent%Vote counted";
    case VoteResult::NoMap:
        return "MissingMap%No such public map";
    case VoteResult::OwnMap:
        return "OwnMap%Your own maps are not rated";
    }
    return "MissingMap%No such public map";
}

} // namespace destruct::server
