// The editor's undo history in the assembled game scene: steps that meet on one object, a paste that is
// still building, and a paste cut short by a bad record.
#include "builder/builder_fixture.h"

#include "platform/input/clipboard.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"

#include <functional>

namespace destruct::test {
namespace {

std::string grid(int n, float y = 11) {
    std::string text;
    for (int i = 0; i < n; ++i)
        maptext::appendRecord(text, {0, 0, float(i % 10) * 2 - 9, y + 2 * float(i / 10), 6, 0, 0, 0, 1});
    return text;
}

class EditHistory : public EditorScene {
  protected:
    void undo() {
        b().Undo();
        frames(1);
    }
    void redo() {
        b().Redo();
        frames(1);
    }
    void paste(const std::string& text) {
        Clipboard::setText(text);
        b().LoadMapFromClipBoard();
    }
};

// A placement followed by any change that takes the block away: undoing both leaves nothing, and one redo
// brings back one block, however the middle step rebuilt it.
TEST_F(EditHistory, UndoingPastARebuiltObjectKeepsEveryStep) {
    struct Case {
        const char* name;
        std::function<void()> takeAway;
    };
    const Case cases[] = {
        {"delete",
         [this] {
             b().AimAt(2, 11.5f, 0, 0, 1, 0);
             frames(2);
             b().DeleteBox();
         }},
        {"clear", [this] { b().ClearMap(); }},
        {"paste",
         [this] {
             paste("0/0/-40/110/40/0/0/0/100|");
             finishLoading(10);
         }},
    };
    enterBuildMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeAt(2, 0);
        const std::string placed = b().GetCurrentMapString();
        c.takeAway();
        frames(1);
        undo();
        EXPECT_EQ(b().GetCurrentMapString(), placed);
        undo();
        EXPECT_EQ(count("wall"), 0);
        EXPECT_EQ(b().objCounter, 0);
        redo();
        EXPECT_EQ(count("wall"), 1) << "one redo makes one block";
        EXPECT_EQ(b().GetCurrentMapString(), placed);
        redo();
        undo();
        undo();
        EXPECT_EQ(count("wall"), 0) << "the history still knows the block after a second round";
        b().MapChange(true); // an empty slot and an empty history for the next case
        finishLoading();
    }
}

TEST_F(EditHistory, UndoDuringAPasteTakesBackThePasteAsOneStep) {
    enterBuildMode();
    placeAt(2, 0);
    const std::string before = b().GetCurrentMapString();
    const std::string pasted = grid(100);
    paste(pasted);
    frames(2);
    ASSERT_LT(count("wall"), 100) << "the paste is still building";
    undo();
    frames(20);
    EXPECT_EQ(b().GetCurrentMapString(), before) << "nothing of the paste is left or built later";
    EXPECT_EQ(b().objCounter, 1);
    redo();
    EXPECT_EQ(b().GetCurrentMapString(), pasted) << "the whole paste is one step";
    undo();
    undo();
    EXPECT_EQ(count("wall"), 0);
    EXPECT_EQ(b().redoCount(), 2u);
}

TEST_F(EditHistory, APasteStoppedByABadRecordCountsWhatItBuiltAndSaysSoForASecond) {
    enterBuildMode();
    simulateReal(0.5); // the slot load's panel has gone
    paste("5/0/10/110/10/0/0/0/100|x/0/0/0/0/0/0/0/100|5/0/20/110/20/0/0/0/100|");
    frames(3);
    EXPECT_EQ(count("wall"), 1);
    EXPECT_EQ(b().objCounter, 1);
    EXPECT_EQ(b().objCountT->text, "1");
    Entity* panel = b().loaderT->entity().transform().parent();
    EXPECT_EQ(status(), "Wrong input");
    EXPECT_TRUE(panel->activeSelf());
    simulateReal(1.2);
    EXPECT_FALSE(panel->activeSelf()) << "the message shows for a second";
    undo();
    EXPECT_EQ(count("wall"), 0);
}

// The paste replaces the whole slot, even while its load is still building, and leaves it unsaved.
TEST_F(EditHistory, APasteDuringASlotLoadReplacesTheWholeSlot) {
    enterBuildMode();
    const std::string slot = grid(40);
    store->setString("Map0", slot + "%0/98");
    b().LoadMap();
    frames(2);
    ASSERT_TRUE(b().isLoading);
    paste("0/0/-40/110/40/0/0/0/100|");
    finishLoading();
    EXPECT_EQ(b().GetCurrentMapString(), "0/0/-40/110/40/0/0/0/100|");
    EXPECT_FALSE(b().saved) << "leaving now asks first";
    undo();
    EXPECT_EQ(b().GetCurrentMapString(), slot);
}

} // namespace
} // namespace destruct::test
