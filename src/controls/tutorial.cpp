// Tutorial: step navigation and its stored progress.
#include "controls/tutorial.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"

#include <algorithm>

namespace destruct {

// Walks through a list of entities with one active at a time. Each move changes curStep, stores
// it, and then either shows that step or, past the last one, destroys the tutorial's entity.
DESTRUCT_REGISTER_COMPONENT(Tutorial);

void Tutorial::visitFields(FieldVisitor& v) {
    v.field("tutorialName", tutorialName);
    v.field("steps", steps);
    v.field("backButton", backButton);
    v.field("curStep", curStep);
}

void Tutorial::awake() {
    // With 3 steps, an absent value (-1) starts at 0, a stored 0 resumes at 1, and a stored 2
    // gives 3, which finishes.
    long long shown = PrefStore::current().getInt(prefkey::tutorialStep(tutorialName), -1);
    // Wider arithmetic and a floor of 0: a damaged stored value neither overflows nor hides every step.
    curStep = int(std::clamp(shown + 1, 0LL, (long long)stepCount()));
    showOrFinish();
}

void Tutorial::NextStep() {
    curStep += 1;
    // Stored before finishing, so a move past the last step is remembered too.
    store();
    showOrFinish();
}

void Tutorial::PreviusStep() {
    // curStep is still the old step here: going from 2 to 1 shows the button, from 1 to 0 hides
    // it.
    if (Entity* back = backButton.get()) back->setActive(curStep - 1 > 0);
    curStep = std::max(curStep - 1, 0);
    store();
    showOrFinish();
}

void Tutorial::FinishTutorial() {
    if (Scene* s = scene()) s->destroy(&entity());
}

void Tutorial::UpdateStep() {
    for (auto& step : steps)
        if (Entity* e = step.get()) e->setActive(false);
    if (curStep >= 0 && curStep < stepCount())
        if (Entity* e = steps[size_t(curStep)].get()) e->setActive(true);
}

void Tutorial::store() {
    PrefStore::current().setInt(prefkey::tutorialStep(tutorialName), curStep);
}

void Tutorial::showOrFinish() {
    if (curStep < stepCount())
        UpdateStep();
    else
        FinishTutorial();
}

} // namespace destruct
