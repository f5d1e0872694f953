// Widget events: raised on a change by code or player, never on an equal value or a set without notify.
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "support/scene_test_context.h"

#include <string>
#include <vector>

namespace destruct::test {
namespace {

// Drives UI widgets through their setters and player actions, then compares the values their
// events raised, in order, with an expected list. record() turns each value into text, so one
// vector serves toggles, sliders, dropdowns, text fields and selectors. Listeners are added after
// options and ranges are set up, so only later changes are logged. The last two tests keep their
// own tallies, for blocked presses and listener lifetime.
class WidgetEvents : public SceneTestContext {
  protected:
    template <class W> W* widget() { return entity("Widget")->add<W>(); }
    std::vector<std::string> events;
    // The branch must be if constexpr: std::to_string takes no strings, so the untaken side would
    // not compile. A bool becomes "0" or "1", and a float gets six decimals.
    template <class T> void record(UiEvent<T>& e) {
        e.addListener([this](T v) {
            if constexpr (std::is_convertible_v<T, std::string>)
                events.push_back(std::string(v));
            else
                events.push_back(std::to_string(v));
        });
    }
};

TEST_F(WidgetEvents, ToggleRaisesOnChangeOnly) {
    auto* t = widget<Toggle>();
    record(t->onValueChanged);
    t->setIsOn(true); // already on
    t->setIsOn(false);
    t->setIsOnWithoutNotify(true);
    // The silent set turned the toggle back on, so this press turns it off and raises the second
    // "0".
    t->press();
    EXPECT_EQ(events, (std::vector<std::string>{"0", "0"}));
    EXPECT_FALSE(t->isOn());
}

TEST_F(WidgetEvents, SliderClampsRoundsAndRaisesOnChangeOnly) {
    auto* s = widget<Slider>();
    s->setMaxValue(10);
    s->setWholeNumbers(true);
    record(s->onValueChanged);
    s->setValue(3.6f); // rounds to 4
    s->setValue(4.2f); // still 4: no event
    // A silent set is still clamped: 20 is stored as 10.
    s->setValueWithoutNotify(20);
    EXPECT_FLOAT_EQ(s->value(), 10);
    s->setValue(-5);
    s->setMinValue(2); // the range moves past the value: it follows
    EXPECT_EQ(events, (std::vector<std::string>{"4.000000", "0.000000", "2.000000"}));
}

TEST_F(WidgetEvents, DropdownValueStaysAmongItsOptions) {
    auto* d = widget<Dropdown>();
    d->setOptions({"Forest", "Desert", "Moon"});
    record(d->onValueChanged);
    d->setValue(7); // clamps to the last option
    d->setValue(2);
    d->setValueWithoutNotify(0);
    d->Show();
    // Index 1 differs from the silently set 0, so it raises an event. Index 3 is one past the end
    // and is refused, not clamped as setValue(7) was.
    EXPECT_TRUE(d->select(1));
    EXPECT_FALSE(d->isExpanded()) << "picking an option closes the list";
    EXPECT_FALSE(d->select(3));
    d->Show();
    d->Hide();
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->captionText(), "Desert");
    d->clearOptions();
    EXPECT_EQ(d->captionText(), "");
    EXPECT_EQ(events, (std::vector<std::string>{"2", "1"}));
}

TEST_F(WidgetEvents, InputFieldTypingRaisesChangesThenTheEndOfEdit) {
    auto* f = widget<InputField>();
    f->characterLimit = 4;
    record(f->onValueChanged);
    f->onEndEdit.addListener([this](const std::string& t) { events.push_back("end:" + t); });
    f->setTextWithoutNotify("xyz");
    // typeText replaces "xyz" and ends the edit itself: one change event and one end event for the
    // whole text.
    EXPECT_TRUE(f->typeText("Größe")); // five characters, seven bytes
    EXPECT_EQ(f->text(), "Größ");
    f->press();
    f->backspace();
    // Three characters are left, so only one "!" fits under the limit of 4.
    f->appendText("!!");
    f->endEdit();
    EXPECT_EQ(events, (std::vector<std::string>{"Größ", "end:Größ", "Grö", "Grö!", "end:Grö!"}));
}

TEST_F(WidgetEvents, OptionSelectorStepsAndWraps) {
    auto* o = widget<OptionSelector>();
    o->options = {"new", "top", "random"};
    record(o->onValueChanged);
    o->previous(); // wraps to the last
    o->next();
    o->setIndex(1);
    o->setIndexWithoutNotify(2);
    o->wrap = false;
    o->next(); // at the end already
    EXPECT_EQ(events, (std::vector<std::string>{"2", "0", "1"}));
}

TEST_F(WidgetEvents, PlayersCannotOperateHiddenOrNonInteractableWidgets) {
    int clicks = 0;
    auto* b = widget<Button>();
    b->onClick.addListener([&] { ++clicks; });
    b->press();
    b->interactable = false;
    b->press();
    b->interactable = true;
    b->entity().setActive(false);
    b->press();
    auto* t = widget<Toggle>();
    t->entity().setActive(false);
    t->press();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(t->isOn());
    b->onClick.invoke(); // code may still raise it
    EXPECT_EQ(clicks, 2);
}

TEST(UiEvent, ListenersOfDestroyedOwnersAreSkippedAndRemovalDuringInvokeIsSafe) {
    UiEvent<int> e;
    std::vector<std::string> calls;
    int self = 0;
    auto owner = std::make_unique<Object>();
    e.addListener(*owner, [&](int) { calls.push_back("owned"); });
    // self is captured by reference because the id exists only once addListener has returned; a
    // copy would hold 0.
    self = e.addListener([&](int) {
        calls.push_back("once");
        e.removeListener(self);
    });
    e.addListener([&](int v) { calls.push_back("always " + std::to_string(v)); });
    e.invoke(1);
    owner.reset();
    e.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"owned", "once", "always 1", "always 2"}));
    // "once" removed itself and the owned listener went with its owner, which leaves "always".
    EXPECT_EQ(e.listenerCount(), 1u);
}

} // namespace
} // namespace destruct::test
