/*
 * Turns loaded controller data into index-linked tables. Parameters are read from JSON by a
 * hand-written codec, while the asset's other fields are registered through reflection. Resolve
 * then hashes names, replaces name references with indices and sorts usable transitions into an
 * any-state list and one list per state. Bad transitions stay in the transitions vector but get no
 * entry in those lists, so indices into it keep matching the file.
 */
#include "engine/anim/animator_controller.h"

#include "engine/anim/animator.h"

#include <cmath>

namespace engine {

// A bad value clears ok but the loop carries on, so one load reports the problems of several
// fields. An unknown key is reported without clearing ok, and an absent key leaves the member as
// it was.
bool FieldCodec<AnimatorParameterDef>::Read(const Json& j, AnimatorParameterDef& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a parameter object");
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.Push(it.key());
        if (it.key() == "name") {
            ok &= FieldCodec<std::string>::Read(*it, out.name, ctx);
        } else if (it.key() == "type") {
            ok &= FieldCodec<AnimatorParameterType>::Read(*it, out.type, ctx);
        } else if (it.key() == "default") {
            // Bool and number defaults share one float: true is stored as 1.0 and false as 0.0.
            if (it->is_boolean())
                out.defaultValue = it->get<bool>() ? 1.0f : 0.0f;
            else if (it->is_number()) {
                ok &= FieldCodec<float>::Read(*it, out.defaultValue, ctx);
            } else {
                ctx.Error("expected a number or true/false");
                ok = false;
            }
        } else {
            ctx.Error("unknown field \"" + it.key() + "\"");
        }
        ctx.Pop();
    }
    return ok;
}

void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    t.Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("transitions", &AnimatorController::transitions)
        .Field("defaultState", &AnimatorController::defaultState);
}

// Linear search by hash; the first match wins, which is what makes the earlier of two duplicates
// the one in use. Hashes must already be filled in by Resolve.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// The order matters: parameters are hashed before states look up their speed parameter, and states
// are hashed before the default state and the transitions are looked up. Derived indices and lists
// are rebuilt on each call, so it can run again after the data is edited.
void AnimatorController::Resolve() {
    const std::string& file = path.empty() ? name : path;
    for (size_t i = 0; i < parameters.size(); ++i) {
        auto& p = parameters[i];
        p.hash = Animator::StringToHash(p.name);
        if (p.name.empty()) Log::ErrorF("{}: parameter {} has no name", file, i);
        for (size_t k = 0; k < i; ++k)
            if (parameters[k].hash == p.hash && !p.name.empty())
                Log::ErrorF("{}: parameter \"{}\" is listed twice; the first one is used", file, p.name);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        auto& s = states[i];
        s.hash = Animator::StringToHash(s.name);
        if (s.name.empty()) Log::ErrorF("{}: state {} has no name", file, i);
        for (size_t k = 0; k < i; ++k)
            if (states[k].hash == s.hash && !s.name.empty())
                Log::ErrorF("{}: state \"{}\" is listed twice; the first one is used", file, s.name);
        // Only NaN and infinity are replaced; zero and negative speeds pass through.
        if (!std::isfinite(s.speed)) s.speed = 1.0f;
        s.speedParameterIndex = -1;
        if (!s.speedParameter.empty()) {
            int p = FindParameter(Animator::StringToHash(s.speedParameter));
            if (p < 0 || parameters[size_t(p)].type != AnimatorParameterType::Float)
                Log::ErrorF("{}: state \"{}\": speed parameter \"{}\" is not a Float parameter; ignored", file, s.name,
                            s.speedParameter);
            else
                s.speedParameterIndex = p;
        }
    }
    if (states.empty()) Log::ErrorF("{}: the controller has no states", file);
    // With no states the index stays -1, since the name lookup below cannot succeed either.
    defaultStateIndex = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        int d = FindState(Animator::StringToHash(defaultState));
        if (d < 0)
            Log::ErrorF("{}: default state \"{}\" does not exist; using the first state", file, defaultState);
        else
            defaultStateIndex = d;
    }

    anyStateTransitions.clear();
    // One list per state, empty or not, so that a found fromIndex is a valid subscript below.
    stateTransitions.assign(states.size(), {});
    for (size_t i = 0; i < transitions.size(); ++i) {
        auto& t = transitions[i];
        // Stays false on each early continue below, and is set only after the last check.
        t.valid = false;
        const std::string where = fmt::format("{}: transition {} ({} -> {})", file, i, t.from, t.to);
        // Here -1 can mean either Any State or a name that was not found, so the check below also
        // compares the text of from.
        t.fromIndex = t.from == ANY_STATE ? -1 : FindState(Animator::StringToHash(t.from));
        t.toIndex = FindState(Animator::StringToHash(t.to));
        if (t.from != ANY_STATE && t.fromIndex < 0) {
            Log::ErrorF("{}: unknown state \"{}\"; left out", where, t.from);
            continue;
        }
        if (t.toIndex < 0) {
            Log::ErrorF("{}: unknown state \"{}\"; left out", where, t.to);
            continue;
        }
        // An empty condition list holds trivially, so without an exit time nothing would hold this
        // transition back.
        if (!t.hasExitTime && t.conditions.empty()) {
            Log::ErrorF("{}: needs a condition or an exit time; left out", where);
            continue;
        }
        // The finite test is needed for NaN, which would pass the comparison with zero.
        if (!std::isfinite(t.duration) || t.duration < 0.0f) t.duration = 0.0f;
        bool good = true;
        for (auto& c : t.conditions) {
            c.parameterIndex = FindParameter(Animator::StringToHash(c.parameter));
            if (c.parameterIndex < 0) {
                Log::ErrorF("{}: unknown parameter \"{}\"; left out", where, c.parameter);
                good = false;
                break;
            }
            const auto type = parameters[size_t(c.parameterIndex)].type;
            const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            // If and IfNot need a Bool or Trigger, Equals and NotEqual an Int, and the remaining
            // modes a Float or Int. For example, Greater on a Trigger reaches the last branch,
            // where !boolish is false, and is rejected.
            const bool fits = (c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot)
                                  ? boolish
                              : (c.mode == AnimatorConditionMode::Equals || c.mode == AnimatorConditionMode::NotEqual)
                                  ? type == AnimatorParameterType::Int
                                  : !boolish;
            if (!fits) {
                Log::ErrorF("{}: condition mode {} does not suit parameter \"{}\"; left out", where,
                            EnumName(c.mode), c.parameter);
                good = false;
                break;
            }
        }
        // The break above leaves only the condition loop, so the flag carries the failure out to
        // skip the transition.
        if (!good) continue;
        t.valid = true;
        // Unknown source names were dropped earlier, so a negative index now means Any State.
        // Pushing in ascending i keeps file order within each list.
        if (t.fromIndex < 0)
            anyStateTransitions.push_back(static_cast<int>(i));
        else
            stateTransitions[size_t(t.fromIndex)].push_back(static_cast<int>(i));
    }
}

}  // namespace engine
