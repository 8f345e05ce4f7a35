#pragma once
// A piece of work that finishes later, seen from the main thread: a navigation rebuild, for one.
// isDone turns true, progress reaches 1 and `completed` is raised exactly once, always on the main
// thread inside the frame loop (or inside the call that finished it synchronously).

#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace engine {

class AsyncOperation {
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool isDone() const { return done; }
    float progress() const { return done ? 1.0f : prog; }   // [0, 1]

    Event<AsyncOperation&> completed;

    // In a routine: `auto op = surface->UpdateNavMesh(); co_await *op;` goes on once it is done.
    // Keep the operation in a local; the wait only points at it. (With g++ 12, a lambda holding a
    // copy of a shared_ptr inside a co_await expression is destroyed twice, so waiting this way is
    // also the safe one.)
    WaitUntil operator co_await() const {
        return WaitUntil([this] { return done; });
    }

    // For the owner of the work.
    void SetProgress(float value) { prog = value < 0.0f ? 0.0f : (value > 0.99f ? 0.99f : value); }
    void Complete() {
        if (done) return;
        done = true;
        completed.Invoke(*this);
    }

private:
    bool done = false;
    float prog = 0.0f;
};

}  // namespace engine
