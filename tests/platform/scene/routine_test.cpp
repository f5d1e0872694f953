// Timed routines through the frame loop: game and real time, frames, end of frame, stopping.
#include "support/scene_test_context.h"

#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

// Exercises timed routines by letting this component's coroutines append to an event list each
// time they get past a wait. The tests start them through startRoutine, advance the frame loop,
// then compare the events and the handles' statuses. A routine runs up to its first wait as soon
// as it is started, and its handle can still be asked for its status after it has ended. The later
// tests stop routines, destroy their owners or complete waits from outside, and check that nothing
// stays behind.
class Waiter : public Component {
    DESTRUCT_COMPONENT(Waiter)
  public:
    std::vector<std::string> events;
    Routine gameWait(double s) {
        co_await waitSeconds(s);
        events.push_back("game");
    }
    Routine realWait(double s) {
        co_await waitRealSeconds(s);
        events.push_back("real");
    }
    Routine frameByFrame() {
        // Never finishes by itself, so it ends only when it is stopped or its owner goes.
        for (;;) {
            events.push_back("frame" + std::to_string(clock().frameCount));
            co_await nextFrame();
        }
    }
    Routine atEndOfFrame() {
        co_await endOfFrame();
        // Whether the recorder can still be found tells the test if this ran before or after the
        // removals of the same frame.
        events.push_back(entity().get<Recorder>() ? "end-with-recorder" : "end");
    }
    Routine waitsForOther(RoutineHandle other) {
        co_await waitFor(other);
        events.push_back("other done");
    }
    // A coroutine keeps a reference parameter as a reference, so the completion must stay alive
    // until the routine has got past this wait.
    Routine waitsForCompletion(const Completion& c) {
        co_await waitFor(c);
        events.push_back("completed");
    }
};
DESTRUCT_REGISTER_COMPONENT(Waiter);

using Routines = SceneTestContext;

TEST_F(Routines, GameTimeStopsAtTimeScaleZeroRealTimeKeepsRunning) {
    auto* w = entity("w")->add<Waiter>();
    clock().timeScale = 0;
    auto game = w->startRoutine(w->gameWait(0.5));
    auto real = w->startRoutine(w->realWait(0.5));
    // One second of real time passes while game time stands still, so only the real wait of 0.5 s
    // can end.
    simulateReal(1.0);
    EXPECT_EQ(w->events, std::vector<std::string>{"real"});
    EXPECT_EQ(real.status(), RoutineStatus::Done);
    EXPECT_EQ(game.status(), RoutineStatus::Waiting);
    clock().timeScale = 1;
    simulate(0.55);
    EXPECT_EQ(w->events.back(), "game");
    EXPECT_TRUE(game.finished());
}

TEST_F(Routines, AWaitEndsInTheFrameAtWhichItsTimeHasPassedInExactArithmetic) {
    struct Case {
        float seconds; // waits are often float constants: 0.1f lies just above 0.1
        double frame;
        int frames;
    };
    // Frame counts are the wait divided by the frame length, rounded up: 0.15 / 0.02 = 7.5 gives
    // 8. Where it divides evenly, as in 0.1 / 0.02 = 5, neither the small excess of 0.1f nor
    // rounding in the summed clock may cost an extra frame; the 500-frame case gives such errors
    // the most room to build up.
    for (Case c :
         {Case{0.1f, 0.02, 5}, Case{0.1f, 0.025, 4}, Case{0.1f, 1.0 / 60, 6}, Case{0.15f, 0.02, 8},
          Case{0.15f, 0.025, 6}, Case{0.3f, 1.0 / 60, 18}, Case{10, 0.02, 500}, Case{10, 0.025, 400}}) {
        for (bool real : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.seconds << " s at " << c.frame << (real ? " real" : " game"));
            frameDt = c.frame;
            frames(3); // the clock is well past zero
            auto* w = entity("w")->add<Waiter>();
            RoutineHandle h = w->startRoutine(real ? w->realWait(c.seconds) : w->gameWait(c.seconds));
            int n = 0;
            // The cap of 1000 is twice the longest expected wait, so a routine that never wakes
            // fails the comparison instead of hanging the test.
            while (!h.finished() && n < 1000) {
                frames(1);
                ++n;
            }
            EXPECT_EQ(n, c.frames);
        }
    }
}

TEST_F(Routines, NextFrameResumesOncePerFrameStartingTheNextFrame) {
    auto* w = entity("w")->add<Waiter>();
    frames(1);
    // The frame count is 1 at this point, and the routine records before it waits, so "frame1" is
    // logged by the start itself and the two frames add the rest.
    w->startRoutine(w->frameByFrame());
    frames(2);
    EXPECT_EQ(w->events, (std::vector<std::string>{"frame1", "frame2", "frame3"}));
}

TEST_F(Routines, EndOfFrameRunsAfterUpdatesBeforeRemovals) {
    Entity* e = entity("w");
    auto* w = e->add<Waiter>();
    auto* r = e->add<Recorder>();
    w->startRoutine(w->atEndOfFrame());
    // The removal is asked for before the frame runs, yet the routine must still find the
    // recorder, because the sweep comes after the end-of-frame step.
    scene().destroy(r);
    EXPECT_TRUE(w->events.empty());
    frames(1);
    EXPECT_EQ(w->events, std::vector<std::string>{"end-with-recorder"}) << "removals come after it";
    EXPECT_EQ(e->get<Recorder>(), nullptr);
}

TEST_F(Routines, StoppingAComponentsRoutinesAbandonsThemAndWakesWaiters) {
    auto* w = entity("w")->add<Waiter>();
    auto* other = entity("o")->add<Waiter>();
    auto a = w->startRoutine(w->gameWait(1));
    auto b = w->startRoutine(w->frameByFrame());
    // The watcher belongs to the other component, so stopping w's routines leaves it alive; it
    // must wake when the one it waits for is cancelled, not only when that one finishes.
    auto watcher = other->startRoutine(other->waitsForOther(a));
    w->stopAllRoutines();
    EXPECT_EQ(a.status(), RoutineStatus::Cancelled);
    EXPECT_EQ(b.status(), RoutineStatus::Cancelled);
    simulate(2);
    EXPECT_EQ(w->events, std::vector<std::string>{"frame0"}) << "nothing resumes after stopping";
    EXPECT_EQ(other->events, std::vector<std::string>{"other done"});
    EXPECT_TRUE(watcher.finished());
}

TEST_F(Routines, DestroyedOwnersRoutinesEndWithIt) {
    Entity* e = entity("w");
    auto* w = e->add<Waiter>();
    auto h = w->startRoutine(w->gameWait(0.1));
    scene().destroy(e);
    frames(1);
    EXPECT_EQ(h.status(), RoutineStatus::Cancelled);
    simulate(1);
    EXPECT_EQ(scene().routines().count(), 0u);
}

// Mixes routines that end in different ways before the owner does: one whose completion was ready
// beforehand, one stopped by hand, one that runs out. Dropping those from the owner's bookkeeping
// must not lose the two still live, or they would outlast it.
TEST_F(Routines, EveryLiveRoutineEndsWithItsOwnerWhateverEndedBeforeIt) {
    Entity* e = entity("w");
    auto* w = e->add<Waiter>();
    Completion ready;
    ready.complete();
    auto atOnce = w->startRoutine(w->waitsForCompletion(ready));
    auto stopped = w->startRoutine(w->gameWait(5));
    w->stopRoutine(stopped);
    // Stopping a routine that has already ended must do nothing, and in particular must not
    // disturb another one's entry.
    w->stopRoutine(stopped);
    auto soon = w->startRoutine(w->gameWait(0.01));
    auto everyFrame = w->startRoutine(w->frameByFrame());
    auto later = w->startRoutine(w->gameWait(5));
    frames(3);
    EXPECT_EQ(atOnce.status(), RoutineStatus::Done);
    EXPECT_EQ(soon.status(), RoutineStatus::Done);
    scene().destroy(e);
    frames(1);
    EXPECT_EQ(everyFrame.status(), RoutineStatus::Cancelled);
    EXPECT_EQ(later.status(), RoutineStatus::Cancelled);
    EXPECT_EQ(scene().routines().count(), 0u);
}

TEST_F(Routines, OutsideCompletionResumesTheRoutine) {
    auto* w = entity("w")->add<Waiter>();
    Completion c;
    w->startRoutine(w->waitsForCompletion(c));
    frames(3);
    EXPECT_TRUE(w->events.empty());
    c.complete();
    frames(1);
    EXPECT_EQ(w->events, std::vector<std::string>{"completed"});
}

// The limit applies after the time scale: 1.0 s times 2 gives 2.0, cut to 0.1, whereas capping
// first would give 0.2. Real time is not capped and moves the full second. The short frame stays
// under the limit, so 0.01 times 2 gives 0.02.
TEST_F(Routines, CatchUpLimitCapsGameDelta) {
    clock().maximumDeltaTime = 0.1f;
    clock().timeScale = 2;
    frameDt = 1.0; // a long hitch
    frames(1);
    EXPECT_FLOAT_EQ(clock().deltaTime, 0.1f);
    EXPECT_NEAR(clock().time, 0.1, 1e-6);
    EXPECT_NEAR(clock().realtimeSinceStartup, 1.0, 1e-9);
    frameDt = 0.01;
    frames(1);
    EXPECT_FLOAT_EQ(clock().deltaTime, 0.02f) << "real delta times the time scale below the limit";
}

} // namespace
} // namespace destruct::test
