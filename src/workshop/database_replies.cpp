// DatabaseManager's reply handling, one function a request, and its two message lines.
#include "platform/core/log.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"
#include "workshop/database_manager.h"
#include "workshop/workshop_hooks.h"
#include "workshop/workshop_replies.h"

namespace destruct {

namespace {

WorkshopEditor* editor() {
    return WorkshopEditor::link.get();
}
WorkshopMapFlow* mapFlow() {
    return WorkshopMapFlow::link.get();
}

// The account line has no timer, so `n.seconds` is not used here; only the status line takes it.
void onAccountLine(DatabaseManager& d, const replies::Notice& n) {
    d.LogerMssg(n.text, n.err, n.bold);
}
void onStatusLine(DatabaseManager& d, const replies::Notice& n) {
    d.ThrowMessage(n.text, n.err, n.bold, n.seconds);
}

/// A server's reply as the debug log may hold it: control bytes (a terminal's escapes) shown as '?', and a
/// long reply (a whole map text) cut to its start and its size.
std::string forLog(const std::string& reply) {
    // A 500-byte reply is logged as its first 160 bytes followed by "... (500 bytes)"; the size
    // comes from `reply`, since `out` is already cut.
    constexpr std::size_t kShown = 160;
    std::string out = reply.substr(0, kShown);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (reply.size() > kShown) out += "... (" + std::to_string(reply.size()) + " bytes)";
    return out;
}

} // namespace

// Logining(true) reads the nickname and password from the form again and starts a normal login.
// When that succeeds, LoggedIn sees `firstLogin` and opens the upload instead of the workshop.
void DatabaseManager::onRegisterReply(const std::string& reply) {
    log::debug("Reg:" + forLog(reply));
    const auto r = replies::readRegister(reply);
    if (!r.registered) return onAccountLine(*this, r.notice);
    remember();
    Logining(true);
    firstLogin = true;
}

void DatabaseManager::onLoginReply(const std::string& reply, bool startup) {
    log::debug("Answer: " + forLog(reply));
    const auto r = replies::readLogin(reply);
    if (!r.logged) return onAccountLine(*this, r.notice);
    // A reply without an ID leaves `userID` as it was. While it is negative, onRandomMapReply
    // keeps the vote buttons hidden.
    if (r.userID) userID = *r.userID;
    // Stored only once the server accepts the login, so a mistyped password never replaces the
    // remembered one.
    remember();
    log::debug("Logged in as " + forLog(nickname));
    LoggedIn(startup);
}

void DatabaseManager::onLoadSlotReply(const std::string& reply) {
    log::debug("Answer: " + forLog(reply));
    const auto r = replies::readSlot(reply);
    if (r.refusal) return onStatusLine(*this, *r.refusal);
    if (WorkshopEditor* e = editor()) {
        e->LoadMapWorkshopString(r.map, r.rating);
        e->SetAvailabiliteis(r.availability);
    }
}

// `emptyMap` tells whether the text Sender posted was empty. The notice is shown whether or not
// the upload was accepted.
void DatabaseManager::onUploadReply(const std::string& reply, bool emptyMap) {
    log::debug("Sender answer:" + forLog(reply));
    const auto r = replies::readUpload(reply, emptyMap);
    if (r.sent)
        if (WorkshopEditor* e = editor()) e->UpdateMatchRate();
    onStatusLine(*this, r.notice);
}

void DatabaseManager::onAvailabilityReply(const std::string& reply) {
    log::debug("Sender answer:" + forLog(reply));
    onStatusLine(*this, replies::readAvailability(reply));
}

// Without a readable count the map flow keeps its present maximum, and the player sees no message.
void DatabaseManager::onCountReply(const std::string& reply) {
    log::debug("Answer: " + forLog(reply));
    if (auto n = replies::readCount(reply))
        if (WorkshopMapFlow* m = mapFlow()) m->MaxRandomValue(*n);
}

void DatabaseManager::onRandomMapReply(const std::string& reply) {
    log::debug("Answer: " + forLog(reply));
    const auto r = replies::readRandomMap(reply);
    WorkshopMapFlow* flow = mapFlow();
    // A notice doesn't end the handling: only `loaded` decides whether a map follows.
    if (r.notice) onStatusLine(*this, *r.notice);
    if (!r.loaded) {
        if (flow) flow->NoMapsAvailable();
        return;
    }
    if (ratingPanel) ratingPanel->setActive(r.rated);
    if (r.rated) {
        totalrating = r.total;
        showRatingTotal();
        // Without a user ID the total is still shown, but the buttons are hidden and the previous
        // owner record and vote stay.
        if (userID < 0) {
            SetRatingAvailable(false);
        } else {
            // RateMapServer sends this record back to name the map. ChangeRating takes the old
            // vote off the total: with own vote 0 (down) and total 5, an upvote gives 5 + 1 + 1 =
            // 7.
            mapownerdata = r.ownerRecord;
            rateRndMap = r.ownVote;
            SetRatingVisual(rateRndMap);
            SetRatingAvailable(true);
        }
    }
    if (flow) flow->LoadedMap(r.map, r.ownerName);
}

// The total needs no update here, as ChangeRating adjusted it before sending the vote.
void DatabaseManager::onVoteReply(const std::string& reply) {
    log::debug("Answer: " + forLog(reply));
    const auto r = replies::readVote(reply);
    if (r.notice) onAccountLine(*this, *r.notice);
    if (r.note) log::debug("Server:" + forLog(*r.note));
}

void DatabaseManager::LogerMssg(const std::string& msgtext, bool err, bool bold) {
    if (!UserMssg) return;
    // An abandoned request may have hidden the line, so each message shows it again.
    UserMssg->entity().setActive(true);
    UserMssg->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    UserMssg->color = err ? kErrorColor : kNormalColor;
    UserMssg->text = msgtext;
}

void DatabaseManager::ThrowMessage(const std::string& msgtext, bool err, bool bold, float tm) {
    if (UserSenderMssg) {
        UserSenderMssg->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
        UserSenderMssg->color = err ? kErrorColor : kNormalColor;
        UserSenderMssg->entity().setActive(true);
        UserSenderMssg->text = msgtext;
    }
    // Each message is hidden a fixed time after it was shown, whatever came before it.
    stopRoutine(hideStatus_);
    // A `tm` of exactly 3 means the default: 4 seconds for an error, 1.5 otherwise. Any other
    // value is used as given.
    hideStatus_ = startRoutine(DeMssg(tm != 3 ? tm : (err ? kErrorSeconds : kNoticeSeconds)));
}

Routine DatabaseManager::DeMssg(float tm) {
    co_await waitRealSeconds(tm);
    if (UserSenderMssg) UserSenderMssg->entity().setActive(false);
}

// Despite the name, true shows the controls and false hides them.
void DatabaseManager::HideServs(bool bl) {
    for (auto& e : toHide)
        if (e) e->setActive(bl);
}

} // namespace destruct
