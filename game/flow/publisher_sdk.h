#pragma once
// The publisher's ads-and-analytics SDK. This desktop game has none: the SDK reports itself
// initialised from the start and keeps the analytics events it is sent, in order, so that the
// game (and its tests) can see what a real one would have received.

#include "engine/core/event.h"

#include <string>
#include <vector>

namespace Orvanta::Portivo {

class PublisherSdk {
public:
    static bool IsInitialized() { return initialized; }
    // Raised once when the SDK becomes initialised (never, when it already was at start).
    static engine::Event<>& OnInitialized();

    static void GameplayStarted();
    static void TutorialStepStarted(int step);
    static void TutorialStepCompleted();

    // The events sent so far: "gameplay started", "tutorial step started N", and "tutorial step
    // completed N" for the step last started (without a number when none was).
    static const std::vector<std::string>& Events() { return events; }

    // Tests: start as a real SDK does, not yet initialised, and finish initialising later.
    static void ResetForTests(bool initializedAtStart);
    static void CompleteInitialization();

private:
    static bool initialized;
    static std::vector<std::string> events;
    static int currentStep;  // the step last started, -1 for none
};

}  // namespace Orvanta::Portivo
