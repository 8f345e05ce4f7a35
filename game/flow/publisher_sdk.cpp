/*
 * Records analytics calls as text in one process-wide list, with the last started step remembered
 * to label its completion.
 */
#include "game/flow/publisher_sdk.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

bool PublisherSdk::initialized = true;
std::vector<std::string> PublisherSdk::events;
int PublisherSdk::currentStep = -1;

engine::Event<>& PublisherSdk::OnInitialized() {
    static engine::Event<> event;
    return event;
}

void PublisherSdk::GameplayStarted() { events.emplace_back("gameplay started"); }

void PublisherSdk::TutorialStepStarted(int step) {
    currentStep = step;
    events.push_back(fmt::format("tutorial step started {}", step));
}

void PublisherSdk::TutorialStepCompleted() {
    // The step is not cleared here: after step 2 starts, two completions both read "tutorial step
    // completed 2".
    events.push_back(currentStep < 0 ? std::string("tutorial step completed") : fmt::format("tutorial step completed {}", currentStep));
}

void PublisherSdk::ResetForTests(bool initializedAtStart) {
    initialized = initializedAtStart;
    events.clear();
    currentStep = -1;
    OnInitialized().Clear();
}

void PublisherSdk::CompleteInitialization() {
    if (initialized) return;
    // Set before the event is raised, so a handler that asks IsInitialized() gets true.
    initialized = true;
    OnInitialized().Invoke();
}

}  // namespace Orvanta::Portivo
