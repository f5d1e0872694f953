// Reading the workshop's replies into what the client shows and keeps, request by request.
#include "workshop/workshop_replies.h"

#include "workshop/nickname_rules.h"
#include "workshop/reply_text.h"

namespace destruct::replies {

namespace {

/// A random-map reply this short is no map at all.
constexpr size_t kShortestMapReply = 50;

Notice error(std::string text, bool bold) {
    return {std::move(text), true, bold};
}
const Notice kUnknown = error("Unknown error", true);
// The server bars an account or an address for a while after too many failed logins (or registrations).
const Notice kLimited = error(kLimitedMessage, false);

} // namespace

RegisterReply readRegister(std::string_view reply) {
    if (reply == "Exist") return {false, {"User with this nickname already exist", false, false}};
    if (reply == "Registred") return {true, {}};
    if (reply == "Limited") return {false, kLimited};
    // The form runs the server's rules first; a server with stricter ones still says what it refused.
    if (reply == "BadNickname") return {false, error("This nickname is not allowed", false)};
    if (reply == "ShortPassword") return {false, error("6+ symbols are required", false)};
    return {false, kUnknown};
}

LoginReply readLogin(std::string_view reply) {
    const auto f = splitReply(reply, '|');
    if (f[0] == "NoUser") return {false, std::nullopt, error("User with this nickname doesn`t exist", false)};
    if (f[0] == "WrongPass") return {false, std::nullopt, error("Wrong password", false)};
    if (f[0] == "Limited") return {false, std::nullopt, kLimited};
    if (f[0] != "Logged") return {false, std::nullopt, kUnknown};
    LoginReply out{true, std::nullopt, {}};
    if (f.size() > 1) out.userID = wholeNumber(f[1]).value_or(0);
    return out;
}

SlotReply readSlot(std::string_view reply) {
    if (reply == "WrongPass") return {error("Wrong password", false), {}, {}, {}};
    if (reply == "MissingLoginData") return {error("Login first", true), {}, {}, {}};
    if (reply == "MissingSlot") return {error("Cannot load slot", false), {}, {}, {}};
    if (reply == "NoUser") return {error("User doesn`t exist", true), {}, {}, {}};
    if (reply == "Limited") return {kLimited, {}, {}, {}};
    const auto f = splitReply(reply, '%');
    // A reply without its three fields is no slot: loading it would wipe the editor with nothing.
    if (f.size() < 3) return {kUnknown, {}, {}, {}};
    const auto rating = wholeNumber(f[2]);
    return {std::nullopt, f[0], f[1], rating ? std::to_string(*rating) : "-"};
}

UploadReply readUpload(std::string_view reply, bool emptyMap) {
    if (reply == "Sent")
        return {true, emptyMap ? Notice{"Job done", false, true, 4} : Notice{"Done", false, false}};
    if (reply == "WrongPass") return {false, error("Wrong password", false)};
    if (reply == "MissingLoginData") return {false, error("Login first", true)};
    if (reply == "MissingMap") return {false, error("Cannot upload map", false)};
    if (reply == "MissingSlot") return {false, error("Cannot upload slot", false)};
    if (reply == "NoUser") return {false, error("User doesn`t exist", true)};
    if (reply == "Limited") return {false, kLimited};
    return {false, kUnknown};
}

Notice readAvailability(std::string_view reply) {
    if (reply == "Sent") return {"Done", false, false};
    if (reply == "WrongInput") return error("Missing some data", false);
    if (reply == "WrongPass") return error("Wrong password", false);
    if (reply == "MissingLoginData") return error("Login first", true);
    if (reply == "MissingData") return error("Missing data", false);
    if (reply == "NoUser") return error("User doesn`t exist", true);
    if (reply == "Limited") return kLimited;
    return kUnknown;
}

std::optional<int> readCount(std::string_view reply) {
    const auto n = wholeNumber(reply);
    if (n && *n < 0) return std::nullopt; // no count of maps is negative
    return n;
}

RandomMapReply readRandomMap(std::string_view reply) {
    RandomMapReply out;
    if (reply == "MissingSlot") {
        out.notice = error("Cannot load slot", false);
        return out;
    }
    if (reply == "NoMaps") {
        out.notice = error("No Maps ToLoad", true);
        return out;
    }
    if (textUnits(reply) <= kShortestMapReply) return out;
    out.loaded = true;
    if (reply.find('%') == std::string_view::npos) {
        out.map = reply;
        return out;
    }
    const auto f = splitReply(reply, '%');
    const auto header = splitReply(f[0], '|');
    const auto votes = splitReply(header.size() > 1 ? header[1] : "", '/');
    const auto owner = splitReply(header[0], '/');
    out.rated = true;
    out.map = f[1];
    out.ownerRecord = header[0];
    // The name is shown as the map's; bytes that are no plain text never reach the screen.
    if (owner.size() >= 3 && shownText(owner[2])) out.ownerName = owner[2];
    out.total = wholeNumber(votes.size() > 1 ? votes[1] : "").value_or(0);
    out.ownVote = wholeNumber(votes[0]).value_or(0);
    return out;
}

VoteReply readVote(std::string_view reply) {
    if (reply.find('%') == std::string_view::npos) return {};
    const auto f = splitReply(reply, '%');
    if (f[0] == "NoUser") return {error("User with this nickname doesn`t exist", false), std::nullopt};
    if (f[0] == "Logged") return {};
    if (f[0] == "Sent") return {std::nullopt, f[1]};
    if (f[0] == "Limited") return {kLimited, std::nullopt};
    // A reply of garbage, or one too long for the line, is never shown raw.
    if (!shownText(reply)) return {kUnknown, std::nullopt};
    return {error("Unknown error:" + std::string(reply), true), std::nullopt};
}

} // namespace destruct::replies
