#include "game/flow/publisher_sdk.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

bool PublisherSdk::initialized = true;
std::vector<std::string> PublisherSdk::events;

engine::Event<>& PublisherSdk::OnInitialized() {
    static engine::Event<> event;
    return event;
}

void PublisherSdk::GameplayStarted() { events.emplace_back("gameplay started"); }

void PublisherSdk::TutorialStepStarted(int step) { events.push_back(fmt::format("tutorial step started {}", step)); }

void PublisherSdk::TutorialStepCompleted() { events.emplace_back("tutorial step completed"); }

void PublisherSdk::ResetForTests(bool initializedAtStart) {
    initialized = initializedAtStart;
    events.clear();
    OnInitialized().Clear();
}

void PublisherSdk::CompleteInitialization() {
    if (initialized) return;
    initialized = true;
    OnInitialized().Invoke();
}

}  // namespace Orvanta::Portivo
