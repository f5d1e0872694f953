// DatabaseManager's accounts: start step, the two forms, the nickname filter, login completion, rating bar.
#include "platform/scene/entity.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "workshop/database_manager.h"
#include "workshop/nickname_rules.h"
#include "workshop/workshop_endpoint.h"
#include "workshop/workshop_hooks.h"

#include <algorithm>
#include <climits>

namespace destruct {

namespace {

// Handles the player's workshop account and the rating bar. `start` shows the registration form
// when no login is stored; otherwise it fills the login form from the stored values and logs in by
// itself. The two form handlers either switch forms or read the fields into `nickname` and
// `password` and start the matching server routine. `LoggedIn` then reveals the rating bar and,
// after a manual login, moves on to the workshop. Votes change the shown total at once and are
// sent to the server afterwards.
void show(const Ref<Entity>& e, bool on) {
    if (e) e->setActive(on);
}

/// +1 up, -1 down, 0 none.
int voteValue(int rate) {
    return rate == 1 ? 1 : (rate == 0 ? -1 : 0);
}

constexpr size_t kShortestPassword = 6;
constexpr size_t kLongestShownNick = 20;

} // namespace

void DatabaseManager::visitFields(FieldVisitor& v) {
    v.field("host", host);
    v.field("regObj", regObj);
    v.field("logObj", logObj);
    v.field("blockScreen", blockScreen);
    v.field("starterPanel", starterPanel);
    v.field("ratingPanel", ratingPanel);
    v.field("toHide", toHide);
    v.field("ratings", ratings);
    v.field("UserMssg", UserMssg);
    v.field("UserSenderMssg", UserSenderMssg);
    v.field("mapRatingT", mapRatingT);
    v.field("logoutPanel", logoutPanel);
    v.field("nickT", nickT);
    v.field("passT", passT);
    v.field("passT2", passT2);
    // The password is not a field: it must never show in the console or a template.
    v.field("nickname", nickname);
    v.field("longnick", longnick);
    v.field("userID", userID);
    v.field("rateRndMap", rateRndMap);
    v.field("totalrating", totalrating);
    v.field("mapownerdata", mapownerdata);
    v.field("filterParams", filterParams);
    v.field("firstLogin", firstLogin);
}

void DatabaseManager::awake() {
    instance = this;
    MapFlowWorkshop::link.set(*this, *this);
    // A host set through the fields wins; the endpoint's address only fills an empty one.
    if (host.empty()) host = WorkshopEndpoint::current().baseUrl;
}

void DatabaseManager::onDestroy() {
    // Another manager may already have replaced `instance`, and its reference must stay.
    if (instance.get() == this) instance.reset();
}

void DatabaseManager::movePlainPassword() {
    PrefStore& prefs = PrefStore::current();
    if (!prefs.has(prefkey::kPass)) return;
    const std::string plain = prefs.getString(prefkey::kPass);
    // The plain entry goes only once the protected copy is safely kept.
    if (CredentialStore::current().save(prefkey::kPass, plain)) prefs.remove(prefkey::kPass);
}

void DatabaseManager::start() {
    show(blockScreen, false);
    show(ratingPanel, false);
    show(starterPanel, true);
    show(logoutPanel, false);
    movePlainPassword();
    PrefStore& prefs = PrefStore::current();
    if (!prefs.has(prefkey::kLogin)) {
        show(regObj, true);
        show(logObj, false);
        return;
    }
    show(regObj, false);
    show(logObj, true);
    nickname = prefs.getString(prefkey::kLogin);
    password = CredentialStore::current().load(prefkey::kPass).value_or("");
    if (nickT) nickT->setTextWithoutNotify(nickname);
    if (passT) passT->setTextWithoutNotify(password);
    startRoutine(Login(true));
}

void DatabaseManager::remember() {
    // The presence of this entry is what makes `start` choose the login form next time.
    PrefStore::current().setString(prefkey::kLogin, nickname);
    CredentialStore::current().save(prefkey::kPass, password);
}

bool DatabaseManager::isLoggedIn() const {
    // The filter's own minimum: a name it lets register can use the workshop.
    return textUnits(nickname) >= kShortestNickname;
}

void DatabaseManager::Logining(bool ent) {
    // False only switches to the login form; true submits it. A missing field counts as empty
    // text.
    if (!ent) {
        show(regObj, false);
        show(logObj, true);
        return;
    }
    nickname = nickT ? nickT->text() : "";
    password = passT ? passT->text() : "";
    startRoutine(Login(false));
}

void DatabaseManager::Registrating(bool ent) {
    if (!ent) {
        show(regObj, true);
        show(logObj, false);
        return;
    }
    const std::string pass = passT ? passT->text() : "";
    const std::string again = passT2 ? passT2->text() : "";
    // Checks run in order and the first failure ends the attempt with its message, before
    // `password` is touched or the server is asked.
    if (pass != again) return LogerMssg("Passwords do not match", true, false);
    if (textUnits(pass) < kShortestPassword) return LogerMssg("6+ symbols are required", true, false);
    nickname = nickT ? nickT->text() : "";
    // A nick over 20 units is stopped once, as a warning. `longnick` then stays set, so submitting
    // again goes through: 20 units pass at once, 21 on the second try.
    if (textUnits(nickname) > kLongestShownNick && !longnick) {
        longnick = true;
        return LogerMssg("Nick is too long (20+) and wont be fully displayed", true, false);
    }
    const std::string r = StringFilter(nickname, false);
    if (r != "Valid") return LogerMssg(r, true, false);
    password = pass;
    startRoutine(Registration());
}

// `Registrating` compares the result with the exact word "Valid", so that text must not change;
// anything else is shown to the player as the reason.
std::string DatabaseManager::StringFilter(const std::string& str, bool allowEpmty) const {
    if (allowEpmty && str.empty()) return "Valid";
    const std::string problem = nicknameProblem(str);
    return problem.empty() ? "Valid" : problem;
}

void DatabaseManager::LoggedIn(bool startup) {
    // The forms give way to who is logged in; the account line says so in place of the request's progress.
    show(starterPanel, false);
    show(logoutPanel, true);
    LogerMssg("Logged in as: " + nickname, false, true);
    // The rating bar is left as it is: the random-map reply shows it over a community map and the map
    // flow hides it for a catalogue map, so a login never puts it over a map it cannot rate.
    if (startup) return;
    WorkshopEditor* e = WorkshopEditor::link.get();
    if (!e) return;
    // Never cleared: until the game restarts, every manual login after a registration leads to the upload.
    if (firstLogin)
        e->UploadMapWorkshop(false);
    else
        e->Workshop();
}

void DatabaseManager::LogOut() {
    PrefStore::current().remove(prefkey::kLogin);
    CredentialStore::current().remove(prefkey::kPass);
    nickname.clear();
    password.clear();
    userID = -1;
    if (passT) passT->setTextWithoutNotify("");
    show(logoutPanel, false);
    show(ratingPanel, false);
    show(starterPanel, true);
    show(regObj, false);
    show(logObj, true);
    LogerMssg("Logged out", false, false);
}

void DatabaseManager::SetRatingVisual(int rate) {
    show(ratingPanel, true);
    for (auto& r : ratings)
        show(r, false);
    // `ratings` is indexed by the vote itself, 0 for down and 1 for up; any other value leaves
    // every mark hidden.
    if ((rate == 0 || rate == 1) && size_t(rate) < ratings.size()) show(ratings[size_t(rate)], true);
}

void DatabaseManager::SetRatingAvailable(bool avail) {
    // Switches the marks' parents, so each mark keeps its own shown or hidden state.
    for (auto& r : ratings)
        if (r && r->transform().parent()) r->transform().parent()->setActive(avail);
}

void DatabaseManager::showRatingTotal() {
    // Only a positive total needs a sign added: 3 shows "+3", 0 shows "0" and -2 shows "-2".
    if (mapRatingT) mapRatingT->text = (totalrating > 0 ? "+" : "") + std::to_string(totalrating);
}

void DatabaseManager::ChangeRating(bool upvote) {
    const int old = rateRndMap;
    rateRndMap = upvote ? 1 : 0;
    // The total came from the server and may sit at either end of the range: held there, never wrapped.
    const long long total = static_cast<long long>(totalrating) + voteValue(rateRndMap) - voteValue(old);
    totalrating = static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
    showRatingTotal();
    SetRatingVisual(rateRndMap);
    startRoutine(RateMapServer(rateRndMap));
}

void DatabaseManager::hideRatingBar() {
    show(ratingPanel, false);
}

} // namespace destruct
