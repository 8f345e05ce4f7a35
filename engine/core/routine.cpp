/*
 * Runs coroutines in steps and decides on each Resume which may go on. Start and Resume hand an
 * entry to Run, which makes it the thread's runningEntry and resumes its innermost coroutine. An
 * awaited wait writes its condition into that entry, and the coroutine suspends back into Run.
 * Stopping only flags a running entry, since a coroutine must be suspended before it is destroyed,
 * and Run frees it afterwards. Dead entries stay in the list until Compact removes them.
 */
#include "engine/core/routine.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <exception>

namespace engine {

// root owns the outermost coroutine; current is a non-owning handle to the one to resume next.
// hostRaw is only compared, so StopAll can match a host whose Ref already reads null.
struct RoutineScheduler::Entry {
    uint64_t id = 0;
    Ref<Component> host;
    const Component* hostRaw = nullptr;
    Routine root;
    Routine::Handle current;  // innermost running coroutine
    RoutineWait wait;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;
};

namespace {
// The entry whose coroutine is executing right now (routines may start routines, so it nests).
thread_local RoutineScheduler::Entry* runningEntry = nullptr;

RoutineWait* CurrentWait() {
    if (!runningEntry) {
        Log::Error("[Routine]: a wait was awaited outside a started routine");
        return nullptr;
    }
    return &runningEntry->wait;
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing gives access to the exception's type. After the log the coroutine ends as
        // usual, so an awaiting parent goes on as if the child had finished.
        throw;
    } catch (const std::exception& e) {
        Log::ErrorF("[Routine]: exception escaped a routine: {}", e.what());
    } catch (...) {
        Log::Error("[Routine]: exception escaped a routine");
    }
}

// Returning the parent's handle continues it directly, without a nested resume call. A root has no
// parent, so the noop handle gives control back to Run.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    Handle parent = h.promise().parent;
    if (parent) {
        if (runningEntry) runningEntry->current = parent;
        return parent;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    handle.promise().parent = parent;
    // Run resumes current, so after a wait inside the child it is the child that must continue,
    // not the parent.
    if (runningEntry) runningEntry->current = handle;
    return handle;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<>) const {
    if (auto* w = CurrentWait()) {
        w->kind = RoutineWait::Kind::Seconds;
        w->untilTime = Time::time + seconds;
    }
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<>) const {
    if (auto* w = CurrentWait()) {
        w->kind = RoutineWait::Kind::SecondsRealtime;
        w->untilTime = Time::realtimeSinceStartup + seconds;
    }
}

void NextFrame::await_suspend(std::coroutine_handle<>) const {
    if (auto* w = CurrentWait()) {
        w->kind = RoutineWait::Kind::Frames;
        // With frames = 1 awaited in frame 10, afterFrame is 10 and the routine is ready in frame
        // 11.
        w->afterFrame = Time::frameCount + frames - 1;
    }
}

void WaitUntil::await_suspend(std::coroutine_handle<>) {
    if (auto* w = CurrentWait()) {
        w->kind = RoutineWait::Kind::Until;
        w->predicate = std::move(predicate);
    }
}

void WaitWhile::await_suspend(std::coroutine_handle<>) {
    if (auto* w = CurrentWait()) {
        w->kind = RoutineWait::Kind::While;
        w->predicate = std::move(predicate);
    }
}

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Run(Entry& e) {
    Entry* outer = runningEntry;
    runningEntry = &e;
    e.running = true;
    // Cleared before the resume because the coroutine fills in its next wait while it runs.
    e.wait = {};
    e.current.resume();
    e.running = false;
    runningEntry = outer;
    if (e.root.done() || e.stopRequested) {
        e.dead = true;
        e.root = Routine();
        dirty = true;
    }
}

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId++;
    entry->host = host;
    entry->hostRaw = host;
    entry->current = routine.Release();
    entry->root = Routine(entry->current);
    // The routine may start others and grow the vector; the entry has its own allocation, so this
    // reference stays valid.
    Entry& e = *entry;
    entries.push_back(std::move(entry));
    Run(e);
    if (e.dead) return {};
    return {e.id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries) {
        if (e->id != handle.id || e->dead) continue;
        if (e->running) {
            e->stopRequested = true;  // destroyed once it suspends
        } else {
            e->dead = true;
            e->root = Routine();
            dirty = true;
        }
        return;
    }
}

void RoutineScheduler::StopAll(const Component* host) {
    for (auto& e : entries) {
        if (e->dead || e->hostRaw != host) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->dead = true;
            e->root = Routine();
            dirty = true;
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : entries)
        if (e->id == handle.id) return !e->dead && !e->stopRequested;
    return false;
}

void RoutineScheduler::Resume() {
    // Routines started during this pass have already run to their first wait and are left for the
    // next call. Indexing also survives the vector growing.
    size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries[i];
        if (e.dead || e.running) continue;
        if (!e.host) {  // host destroyed without telling us
            e.dead = true;
            e.root = Routine();
            dirty = true;
            continue;
        }
        bool ready = false;
        switch (e.wait.kind) {
            case RoutineWait::Kind::None: ready = true; break;
            case RoutineWait::Kind::Seconds: ready = Time::time >= e.wait.untilTime; break;
            case RoutineWait::Kind::SecondsRealtime: ready = Time::realtimeSinceStartup >= e.wait.untilTime; break;
            case RoutineWait::Kind::Frames: ready = Time::frameCount > e.wait.afterFrame; break;
            case RoutineWait::Kind::Until: ready = !e.wait.predicate || e.wait.predicate(); break;
            case RoutineWait::Kind::While: ready = !e.wait.predicate || !e.wait.predicate(); break;
        }
        // The predicate may have stopped this very routine, so dead is checked again.
        if (ready && !e.dead) Run(e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    // dirty stays set when a running entry blocks the removal, so a later call can finish it.
    if (!dirty) return;
    // Only compact when no routine is on the stack: a running entry's address must stay put.
    for (auto& e : entries)
        if (e->running) return;
    std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->dead; });
    dirty = false;
}

void RoutineScheduler::Clear() {
    for (auto& e : entries) {
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->dead = true;
            e->root = Routine();
        }
    }
    dirty = true;
    Compact();
}

int RoutineScheduler::Count() const {
    int n = 0;
    for (auto& e : entries)
        if (!e->dead && !e->stopRequested) ++n;
    return n;
}

}  // namespace engine

