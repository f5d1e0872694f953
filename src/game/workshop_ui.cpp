// The workshop's account window (registration and login forms), status line, input blocker and rating bar.
#include "game/workshop_ui.h"

#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/text.h"
#include "ui/widget_builder.h"
#include "workshop/database_manager.h"

namespace destruct {

using namespace ui;

namespace {

// Creates the DatabaseManager first and then builds each widget around it, storing in its fields
// the ones it must read or change. Clicks go back to it as calls to Registrating, Logining and
// ChangeRating, while opening and closing the account window is handled by small listeners that
// never touch it. Creation order also sets what lies on top, so the input blocker is built last.
// The account window and the status line start hidden.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopRight{1, 1};
constexpr Vec2 kTopCentre{0.5f, 1};

// The field sits 110 right of the centre to leave room for its caption, which is anchored outside
// the field's left edge. With a width of 520 the caption spans from about 322 to 21 units left of
// that edge.
InputField* field(Scene& scene, Entity* parent, const char* name, const char* caption, float y, bool secret) {
    Entity* e = widget(scene, name, parent, kCentre, {110, y}, {520, 70});
    image(e, kField);
    auto* f = e->add<InputField>();
    f->characterLimit = 64;
    f->password = secret;
    label(scene, area(scene, "Caption", e, {-0.62f, 0}, {-0.04f, 1}), caption, 30,
          TextAlignment::MiddleRight);
    return f;
}

/// Each form: its own fields and buttons; the nickname and password fields are shared by both.
void buildForms(Scene& scene, Entity* panel, DatabaseManager& dm) {
    Ref<DatabaseManager> d(&dm);
    // These two hang directly under the panel and the forms are siblings of them, so switching
    // between the forms leaves them, and what was typed, in place.
    dm.nickT = field(scene, panel, "Nickname", "Nickname", 190, false);
    dm.passT = field(scene, panel, "Password", "Password", 100, true);

    Entity* reg = area(scene, "Registration", panel, {0, 0}, {1, 1});
    // Only registration repeats the password. The field belongs to that form, so it disappears
    // when the login form is shown.
    dm.passT2 = field(scene, reg, "Repeat", "Repeat", 10, true);
    // The form's main button passes true, while the button that leads to a form from the other one
    // passes false. The login form below follows the same pattern.
    button(scene, "Register", reg, kCentre, {0, -90}, {420, 80}, "Register")->onClick.addListener(dm, [d] {
        d->Registrating(true);
    });
    button(scene, "ToLogin", reg, kCentre, {0, -180}, {420, 66}, "I have an account", kQuiet, 26)
        ->onClick.addListener(dm, [d] { d->Logining(false); });
    dm.regObj = reg;

    Entity* log = area(scene, "LoginForm", panel, {0, 0}, {1, 1});
    button(scene, "LogIn", log, kCentre, {0, -90}, {420, 80}, "Log in")->onClick.addListener(dm, [d] {
        d->Logining(true);
    });
    button(scene, "ToRegister", log, kCentre, {0, -180}, {420, 66}, "Create an account", kQuiet, 26)
        ->onClick.addListener(dm, [d] { d->Registrating(false); });
    dm.logObj = log;
}

Entity* buildAccountWindow(Scene& scene, Entity* root, DatabaseManager& dm) {
    Entity* window = widget(scene, "AccountWindow", root, kCentre, {0, 0}, {1000, 720});
    image(window, kBackdrop);
    boldLabel(scene, widget(scene, "Title", window, kTopCentre, {0, -50}, {900, 70}), "Workshop account", 40);
    Entity* panel = area(scene, "AccountPanel", window, {0, 0}, {1, 1});
    buildForms(scene, panel, dm);
    dm.starterPanel = panel;
    // In place of the forms once logged in: the account line names the player.
    Entity* in = area(scene, "LoggedIn", window, {0, 0}, {1, 1});
    Ref<DatabaseManager> d(&dm);
    button(scene, "LogOut", in, kCentre, {0, 60}, {420, 80}, "Log out", kQuiet)->onClick.addListener(dm, [d] {
        d->LogOut();
    });
    in->setActive(false);
    dm.logoutPanel = in;
    dm.UserMssg = label(scene, widget(scene, "AccountLine", window, {0.5f, 0}, {0, 130}, {940, 60}), "", 28);
    Column filter{scene, window, 0, -620, 700};
    dm.filterParams =
        filter.selector("CommunityFilter", "Community maps", {"All", "Best rated", "Not voted yet"});
    Entity* close = &button(scene, "Close", window, kTopRight, {-60, -50}, {80, 70}, "X", kQuiet)->entity();
    close->get<Button>()->onClick.addListener([w = Ref<Entity>(window)] {
        if (w) w->setActive(false);
    });
    dm.toHide.push_back(close);
    window->setActive(false);
    return window;
}

/// Down vote, total, up vote; each vote button's child is its highlight.
void buildRatingBar(Scene& scene, Entity* root, DatabaseManager& dm) {
    Ref<DatabaseManager> d(&dm);
    Entity* bar = widget(scene, "RatingBar", root, kTopCentre, {0, -150}, {420, 90});
    image(bar, kPanel);
    // Slot 0 is the down vote and slot 1 the up vote. The list is sized before the loop because
    // the loop assigns by index.
    dm.ratings.resize(2);
    const char* names[2] = {"Down", "Up"};
    const char* marks[2] = {"-", "+"};
    // One pass per vote: up = 0 places "-" at x = -150 and calls ChangeRating(false), up = 1
    // places "+" at 150 and calls ChangeRating(true).
    for (int up = 0; up < 2; ++up) {
        Button* b = button(scene, names[up], bar, {0.5f, 0.5f}, {up ? 150.0f : -150.0f, 0}, {100, 76},
                           marks[up], kQuiet, 40);
        b->onClick.addListener(dm, [d, up] { d->ChangeRating(up == 1); });
        // The highlight is a strip along the bottom 12% of the button, about 9 of its 76 units.
        // This strip, not the button, is what the ratings list keeps, so hiding it leaves the vote
        // clickable.
        Entity* on = area(scene, "Chosen", &b->entity(), {0, 0}, {1, 0.12f});
        image(on, kChosen, false);
        dm.ratings[size_t(up)] = on;
    }
    // The total takes the middle 40% of the bar, 84 units to each side of the centre. The vote
    // buttons begin 100 units out, so the number does not run under them.
    dm.mapRatingT = boldLabel(scene, area(scene, "Total", bar, {0.3f, 0}, {0.7f, 1}), "0", 40);
    dm.ratingPanel = bar;
}

} // namespace

DatabaseManager* buildWorkshopUi(Scene& scene, Entity* canvas) {
    Entity* root = area(scene, "Workshop", canvas, {0, 0}, {1, 1});
    auto* dm = root->add<DatabaseManager>();
    Entity* window = buildAccountWindow(scene, root, *dm);
    // Just under the weapon menu's button, clear of the play bar and the fire and place buttons. It is
    // the account's button: the editor's Workshop button is the one that opens the workshop.
    Button* open = button(scene, "AccountButton", root, kTopRight, {-150, -150}, {260, 80}, "Account");
    open->onClick.addListener([w = Ref<Entity>(window)] {
        if (w) w->setActive(true);
    });
    dm->toHide.push_back(&open->entity());
    buildRatingBar(scene, root, *dm);
    // Left of the middle, clear of the editor's panels on the right and of the vote bar above it.
    dm->UserSenderMssg =
        label(scene, widget(scene, "StatusLine", root, kTopCentre, {-250, -240}, {600, 60}), "", 32);
    dm->UserSenderMssg->entity().setActive(false);
    // Last, so it lies over everything while a request runs.
    Entity* block = area(scene, "BlockScreen", root, {0, 0}, {1, 1});
    image(block, kBusy);
    dm->blockScreen = block;
    return dm;
}

} // namespace destruct
