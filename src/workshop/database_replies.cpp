// DatabaseManager's reply handling, one function a request, and its two message lines.
#include "platform/core/log.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"
#include "workshop/database_manager.h"
#include "workshop/nickname_rules.h"
#include "workshop/reply_text.h"
#include "workshop/workshop_hooks.h"

namespace destruct {

namespace {

WorkshopEditor* editor() {
    return WorkshopEditor::link.get();
}
WorkshopMapFlow* mapFlow() {
    return WorkshopMapFlow::link.get();
}

/// A random-map reply this short is no map at all.
constexpr size_t kShortestMapReply = 50;

} // namespace

void DatabaseManager::onRegisterReply(const std::string& reply) {
    log::info("Reg:" + reply);
    if (reply == "Exist") {
        LogerMssg("User with this nickname already exist", false, false);
    } else if (reply == "Registred") {
        remember();
        Logining(true);
        firstLogin = true;
    } else {
        LogerMssg("Unknown error", true, true);
    }
}

void DatabaseManager::onLoginReply(const std::string& reply, bool startup) {
    log::info("Answer: " + reply);
    const auto f = splitReply(reply, '|');
    if (f[0] == "NoUser") {
        LogerMssg("User with this nickname doesn`t exist", true, false);
    } else if (f[0] == "Logged") {
        if (f.size() > 1) userID = wholeNumber(f[1]).value_or(0);
        remember();
        log::info("Logged in as " + nickname);
        LoggedIn(startup);
        if (starterPanel) starterPanel->setActive(false);
    } else if (f[0] == "WrongPass") {
        LogerMssg("Wrong password", true, false);
    } else {
        LogerMssg("Unknown error", true, true);
    }
}

void DatabaseManager::onLoadSlotReply(const std::string& reply) {
    log::info("Answer: " + reply);
    if (reply == "WrongPass") return ThrowMessage("Wrong password", true, false, 3);
    if (reply == "MissingLoginData") return ThrowMessage("Login first", true, true, 3);
    if (reply == "MissingSlot") return ThrowMessage("Cannot load slot", true, false, 3);
    if (reply == "NoUser") return ThrowMessage("User doesn`t exist", true, true, 3);
    const auto f = splitReply(reply, '%');
    // A reply without its three fields is no slot: loading it would wipe the editor with nothing.
    if (f.size() < 3) return ThrowMessage("Unknown error", true, true, 3);
    const auto rating = wholeNumber(f[2]);
    if (WorkshopEditor* e = editor()) {
        e->LoadMapWorkshopString(f[1], rating ? std::to_string(*rating) : "-");
        e->SetAvailabiliteis(f[0]);
    }
}

void DatabaseManager::onUploadReply(const std::string& reply, bool emptyMap) {
    log::info("Sender answer:" + reply);
    if (reply == "Sent") {
        if (WorkshopEditor* e = editor()) e->UpdateMatchRate();
        if (emptyMap)
            ThrowMessage("Job done", false, true, kErrorSeconds);
        else
            ThrowMessage("Done", false, false, 3);
    } else if (reply == "WrongPass") {
        ThrowMessage("Wrong password", true, false, 3);
    } else if (reply == "MissingLoginData") {
        ThrowMessage("Login first", true, true, 3);
    } else if (reply == "MissingMap") {
        ThrowMessage("Cannot upload map", true, false, 3);
    } else if (reply == "MissingSlot") {
        ThrowMessage("Cannot upload slot", true, false, 3);
    } else if (reply == "NoUser") {
        ThrowMessage("User doesn`t exist", true, true, 3);
    } else {
        ThrowMessage("Unknown error", true, true, 3);
    }
}

void DatabaseManager::onAvailabilityReply(const std::string& reply) {
    log::info("Sender answer:" + reply);
    if (reply == "Sent") {
        ThrowMessage("Done", false, false, 3);
    } else if (reply == "WrongInput") {
        ThrowMessage("Missing some data", true, false, 3);
    } else if (reply == "WrongPass") {
        ThrowMessage("Wrong password", true, false, 3);
    } else if (reply == "MissingLoginData") {
        ThrowMessage("Login first", true, true, 3);
    } else if (reply == "MissingData") {
        ThrowMessage("Missing data", true, false, 3);
    } else if (reply == "NoUser") {
        ThrowMessage("User doesn`t exist", true, true, 3);
    } else {
        ThrowMessage("Unknown error", true, true, 3);
    }
}

void DatabaseManager::onCountReply(const std::string& reply) {
    log::info("Answer: " + reply);
    if (auto n = wholeNumber(reply))
        if (WorkshopMapFlow* m = mapFlow()) m->MaxRandomValue(*n);
}

void DatabaseManager::onRandomMapReply(const std::string& reply) {
    log::info("Answer: " + reply);
    WorkshopMapFlow* flow = mapFlow();
    auto noMaps = [flow] {
        if (flow) flow->NoMapsAvailable();
    };
    if (reply == "MissingSlot") {
        ThrowMessage("Cannot load slot", true, false, 3);
        return noMaps();
    }
    if (reply == "NoMaps") {
        ThrowMessage("No Maps ToLoad", true, true, 3);
        return noMaps();
    }
    if (textUnits(reply) <= kShortestMapReply) return noMaps();
    if (reply.find('%') == std::string::npos) {
        if (ratingPanel) ratingPanel->setActive(false);
        if (flow) flow->LoadedMap(reply, "");
        return;
    }
    const auto f = splitReply(reply, '%');
    const auto header = splitReply(f[0], '|');
    const auto votes = splitReply(header.size() > 1 ? header[1] : "", '/');
    totalrating = wholeNumber(votes.size() > 1 ? votes[1] : "").value_or(0);
    if (ratingPanel) ratingPanel->setActive(true);
    showRatingTotal();
    if (userID < 0) {
        SetRatingAvailable(false);
    } else {
        mapownerdata = header[0];
        rateRndMap = wholeNumber(votes[0]).value_or(0);
        SetRatingVisual(rateRndMap);
        SetRatingAvailable(true);
    }
    const auto owner = splitReply(header[0], '/');
    if (flow) flow->LoadedMap(f[1], owner.size() >= 3 ? owner[2] : "");
}

void DatabaseManager::onVoteReply(const std::string& reply) {
    log::info("Answer: " + reply);
    if (reply.find('%') == std::string::npos) return;
    const auto f = splitReply(reply, '%');
    if (f[0] == "NoUser") {
        LogerMssg("User with this nickname doesn`t exist", true, false);
    } else if (f[0] == "Logged") {
        return;
    } else if (f[0] == "Sent") {
        log::info("Server:" + f[1]);
    } else {
        LogerMssg("Unknown error:" + reply, true, true);
    }
}

void DatabaseManager::LogerMssg(const std::string& msgtext, bool err, bool bold) {
    if (!UserMssg) return;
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
    hideStatus_ = startRoutine(DeMssg(tm != 3 ? tm : (err ? kErrorSeconds : kNoticeSeconds)));
}

Routine DatabaseManager::DeMssg(float tm) {
    co_await waitRealSeconds(tm);
    if (UserSenderMssg) UserSenderMssg->entity().setActive(false);
}

void DatabaseManager::HideServs(bool bl) {
    for (auto& e : toHide)
        if (e) e->setActive(bl);
}

} // namespace destruct
