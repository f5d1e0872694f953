// What each workshop reply means to the client, read without a scene: the message to show and the
// values to take, so that the reply handlers only carry them out and the readers can be fuzzed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace destruct::replies {

/// What the player reads when the server answers "Limited": too many failed logins for now.
inline constexpr char kLimitedMessage[] = "Too many attempts, try again later";

/// A message for one of the client's two lines; seconds as the status line takes them (3: its default).
struct Notice {
    std::string text;
    bool err = false;
    bool bold = false;
    float seconds = 3;
};

/// Registration: a completed registration, or the account line's message.
struct RegisterReply {
    bool registered = false;
    Notice notice;
};
RegisterReply readRegister(std::string_view reply);

/// Login: a completed login (with the account id when the reply carried one), or the account line's message.
struct LoginReply {
    bool logged = false;
    std::optional<int> userID;
    Notice notice;
};
LoginReply readLogin(std::string_view reply);

/// Load slot: the status line's refusal, or the slot's availability list, map text and rating text.
struct SlotReply {
    std::optional<Notice> refusal;
    std::string availability, map, rating;
};
SlotReply readSlot(std::string_view reply);

/// Upload: sent (the editor then updates its match rate) or not, and the status line's message.
struct UploadReply {
    bool sent = false;
    Notice notice;
};
UploadReply readUpload(std::string_view reply, bool emptyMap);

/// Set availability: the status line's message.
Notice readAvailability(std::string_view reply);

/// Count maps: the number of maps, when the reply is one.
std::optional<int> readCount(std::string_view reply);

/// Random map: an optional status message, then either no map or a map; a map with a header also
/// carries the rating bar's values.
struct RandomMapReply {
    std::optional<Notice> notice;
    bool loaded = false; ///< a map to load; otherwise there are no maps
    bool rated = false;  ///< the reply had a header: the rating bar shows; otherwise it hides
    std::string map, ownerName, ownerRecord;
    int total = 0;   ///< the map's total rating
    int ownVote = 0; ///< the player's own vote as read from the header
};
RandomMapReply readRandomMap(std::string_view reply);

/// Vote: the account line's message when there is one, and the server's note for the log.
struct VoteReply {
    std::optional<Notice> notice;
    std::optional<std::string> note; ///< "Sent": the second field, for the log
};
VoteReply readVote(std::string_view reply);

} // namespace destruct::replies
