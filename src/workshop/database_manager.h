// DatabaseManager: the workshop client: its requests, replies, message lines, accounts and rating bar.
#pragma once

#include "maps/map_links.h"
#include "platform/net/http_client.h"
#include "platform/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace destruct {

class InputField;
class OptionSelector;
class Text;

/// One in the game scene. Every request is a timed routine of this component; stopping its routines
/// abandons a request in flight. Texts, colours and weights of every message are fixed.
class DatabaseManager : public Component, public MapFlowWorkshop {
    DESTRUCT_COMPONENT(DatabaseManager)
  public:
    /// The workshop client of the running scene, set at activation.
    static inline Ref<DatabaseManager> instance;

    static constexpr char kUserStart[] = "/databaser/userstart.php";
    static constexpr char kUserController[] = "/databaser/usercontroller.php";

    std::string host; ///< the server's base address, taken from the workshop endpoint at activation
    Ref<Entity> regObj, logObj, blockScreen, starterPanel, ratingPanel;
    std::vector<Ref<Entity>> toHide;  ///< service controls, hidden while a request runs
    std::vector<Ref<Entity>> ratings; ///< vote highlights: 0 down, 1 up; each one's parent is its button
    Ref<Text> UserMssg;               ///< account line: stays until the next message
    Ref<Text> UserSenderMssg;         ///< status line: hides itself after a while
    Ref<Text> mapRatingT;
    Ref<Entity> logoutPanel; ///< shown while logged in: who is logged in, and the Log out button
    Ref<InputField> nickT, passT, passT2;
    std::string nickname, password;
    bool longnick = false;
    int userID = -1;
    int rateRndMap = -1; ///< own vote on the community map: -1 none, 0 down, 1 up
    int totalrating = 0;
    std::string mapownerdata = "-1/-1";
    Ref<OptionSelector> filterParams;
    bool firstLogin = false;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    // Request routines.
    Routine Registration();
    Routine Login(bool delay);
    Routine GetMap(int slot);
    Routine Sender(std::string tosend, int slot, bool reset);
    Routine SetMapAvailability(int slot, int availability);
    Routine GetMapsAmount();
    Routine RandomMap(int slot);
    Routine RateMapServer(int val);

    // Starters: each only starts its routine.
    void SendMap(const std::string& map, int slot, bool reset);
    void LoadMapString(int slot);
    void SetMapAvailable(int slot, int availability);
    void GetMapsAvailable();
    void GetRandomMap(int startFrom);

    /// A nickname is known (stored or typed) and as long as the filter's minimum; says nothing of the server.
    bool isLoggedIn() const;

    // Message lines.
    void LogerMssg(const std::string& msgtext, bool err, bool bold);
    void ThrowMessage(const std::string& msgtext, bool err, bool bold, float tm);
    Routine DeMssg(float tm);
    void HideServs(bool bl);

    // Accounts and the rating bar.
    void Logining(bool ent);
    void Registrating(bool ent);
    std::string StringFilter(const std::string& str, bool allowEpmty) const;
    void LoggedIn(bool startup);
    /// Forgets the remembered account and shows the forms again.
    void LogOut();
    void SetRatingVisual(int rate);
    void SetRatingAvailable(bool avail);
    void ChangeRating(bool upvote);
    void hideRatingBar();

    // The map flow's view.
    void hideRatingPanel() override { hideRatingBar(); }
    void requestCommunityMapCount() override { GetMapsAvailable(); }
    void requestCommunityMap(int startFrom) override { GetRandomMap(startFrom); }
    void showProblem(const std::string& text) override { ThrowMessage(text, true, false, kErrorSeconds); }

    /// The account line's and status line's colours.
    static constexpr Color kErrorColor{1, 0, 0, 1};
    static constexpr Color kNormalColor{1, 1, 1, 1};
    /// How long the status line shows an error or any other message by default, real seconds.
    static constexpr float kErrorSeconds = 4, kNoticeSeconds = 1.5f;

  private:
    struct Frame;
    enum class Line { Account, Status, None };

    std::shared_ptr<HttpRequest> post(const char* script, const FormFields& fields);
    /// "Login" and "Password" as they are now.
    FormFields credentials() const;
    /// Reports a failed request on `line`; true when it failed.
    bool failed(const HttpRequest& r, Line line);

    void onRegisterReply(const std::string& reply);
    void onLoginReply(const std::string& reply, bool startup);
    void onLoadSlotReply(const std::string& reply);
    void onUploadReply(const std::string& reply, bool emptyMap);
    void onAvailabilityReply(const std::string& reply);
    void onCountReply(const std::string& reply);
    void onRandomMapReply(const std::string& reply);
    void onVoteReply(const std::string& reply);
    void showRatingTotal();
    void remember();
    /// Takes a plain "Pass" left in the preference store into protected storage.
    void movePlainPassword();

    RoutineHandle hideStatus_;
};

} // namespace destruct
