#pragma once
// Timed routines on C++20 coroutines. A routine is a member function returning Routine:
//
//   Routine PierBehavior::Sail() { co_await WaitForSeconds(1.5f); ... co_await OtherRoutine(); }
//   StartRoutine(Sail());
//
// StartRoutine runs it at once up to its first wait; the frame loop resumes it after Update
// (frame step 4). Awaiting another Routine runs that one at once, inline, and continues when it
// ends. A routine stops when StopRoutine is called, or its host component's object is
// deactivated or destroyed; its frame (and every local in it) is destroyed then.
//
// g++ 12 destroys a lambda twice when it captures a shared_ptr by copy inside a co_await
// expression (co_await WaitUntil([op] { ... })). Name the lambda or the awaitable first.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class RoutineScheduler;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        Handle parent;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle); }
    bool done() const { return !handle || handle.done(); }

    // co_await child: runs the child now; the parent resumes when the child has finished.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle, {}); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, SecondsRealtime, Frames, Until, While };
    Kind kind = Kind::None;
    float untilTime = 0.0f;  // Seconds: Time::time target; SecondsRealtime: Time::realtimeSinceStartup target
    int afterFrame = 0;      // Frames: resume once Time::frameCount > afterFrame
    std::function<bool()> predicate;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine step (the same as yielding null).
struct NextFrame {
    int frames = 1;
    NextFrame() = default;
    explicit NextFrame(int n) : frames(n < 1 ? 1 : n) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate || !predicate(); }
    void await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
};

// Identifies a started routine; empty when it could not start or has ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    // Runs the routine until its first wait; keeps it if it did not finish.
    RoutineHandle Start(Component* host, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* host);
    bool IsRunning(RoutineHandle handle) const;
    // Frame step 4: resumes every routine whose wait is over.
    void Resume();
    void Clear();
    int Count() const;

    struct Entry;

private:
    void Run(Entry& e);
    void Compact();
    std::vector<std::unique_ptr<Entry>> entries;
    uint64_t nextId = 1;
    bool dirty = false;
};

}  // namespace engine
