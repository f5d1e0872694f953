// Fuzz targets over the workshop client's reply readers: any bytes the server might answer, one
// target a request.
#include "fuzz/fuzz_targets.h"

#include "workshop/reply_text.h"
#include "workshop/workshop_replies.h"

#include <string_view>

namespace destruct::fuzz {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Every message a reply leads to says something.
void shown(const replies::Notice& n) {
    require(!n.text.empty() && n.seconds > 0);
}

void registerReply(const uint8_t* data, size_t size) {
    auto r = replies::readRegister(textOf(data, size));
    if (!r.registered) shown(r.notice);
}

void loginReply(const uint8_t* data, size_t size) {
    std::string_view reply = textOf(data, size);
    auto r = replies::readLogin(reply);
    if (!r.logged) return shown(r.notice);
    // The id comes only from a second field, and any second field gives one.
    require(r.userID.has_value() == (reply.find('|') != std::string_view::npos));
}

void slotReply(const uint8_t* data, size_t size) {
    std::string_view reply = textOf(data, size);
    auto r = replies::readSlot(reply);
    if (r.refusal) return shown(*r.refusal);
    // The fields are the reply's own, in order, and the rating text is a number or "-".
    require(startsWith(reply, r.availability + "%" + r.map + "%"));
    require(r.rating == "-" || !r.rating.empty());
}

void uploadReply(const uint8_t* data, size_t size) {
    for (bool emptyMap : {false, true})
        shown(replies::readUpload(textOf(data, size), emptyMap).notice);
}

void availabilityReply(const uint8_t* data, size_t size) {
    shown(replies::readAvailability(textOf(data, size)));
}

void countReply(const uint8_t* data, size_t size) {
    replies::readCount(textOf(data, size));
}

void randomMapReply(const uint8_t* data, size_t size) {
    std::string_view reply = textOf(data, size);
    auto r = replies::readRandomMap(reply);
    if (r.notice) shown(*r.notice);
    require(!(r.notice && r.loaded));
    if (!r.loaded) return;
    if (!r.rated) return require(r.map == reply);
    // The owner record leads the header, and the map is the field after it.
    require(startsWith(reply, r.ownerRecord));
    std::string_view rest = reply.substr(reply.find('%') + 1);
    require(startsWith(rest, r.map));
    require(r.ownerName.size() <= r.ownerRecord.size());
    // The name is shown as the map's: never bytes that are no plain text.
    require(r.ownerName.empty() || shownText(r.ownerName));
}

void voteReply(const uint8_t* data, size_t size) {
    std::string_view reply = textOf(data, size);
    auto r = replies::readVote(reply);
    if (r.notice) shown(*r.notice);
    require(!(r.notice && r.note));
    if (r.note) require(startsWith(reply, "Sent%" + *r.note));
    // The reply reaches the account line only as plain text.
    if (r.notice && startsWith(r.notice->text, "Unknown error:")) require(shownText(reply));
}

const bool kRegistered =
    registerFuzzTarget("register_reply", registerReply) && registerFuzzTarget("login_reply", loginReply) &&
    registerFuzzTarget("slot_reply", slotReply) && registerFuzzTarget("upload_reply", uploadReply) &&
    registerFuzzTarget("availability_reply", availabilityReply) &&
    registerFuzzTarget("count_reply", countReply) && registerFuzzTarget("random_map_reply", randomMapReply) &&
    registerFuzzTarget("vote_reply", voteReply);

} // namespace
} // namespace destruct::fuzz
