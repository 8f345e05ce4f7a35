/*
 * Reads, tidies and samples keyframed animation clips. Tracks are parsed by a hand-written codec
 * that checks each key against the track's property and sorts the keys by time. After loading, the
 * clip drops what cannot be played, orders its events and works out a length if none was given.
 * The sampling functions then share one key lookup and rely on that work: they expect at least one
 * key, in time order.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Index i of the key pair around t (keys[i].time <= t < keys[i+1].time) and the fraction.
void Locate(const std::vector<AnimationKey>& keys, float t, size_t& i, float& f) {
    // Before the first key and after the last one the fraction is 0, so the value is held and
    // callers never read keys[i + 1] past the end.
    if (keys.size() == 1 || t <= keys.front().time) {
        i = 0;
        f = 0.0f;
        return;
    }
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        f = 0.0f;
        return;
    }
    // upper_bound finds the first key later than t, so the one before it starts the span. With
    // keys at 0, 1 and 2 and t = 1.25 it finds index 2, giving i = 1 and f = 0.25. Where keys
    // share a time, the last of them wins.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimationKey& k) { return v < k.time; });
    i = static_cast<size_t>(it - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    f = span > 0.0f ? (t - keys[i].time) / span : 0.0f;
}

// Constant always yields 0, which makes the samplers return the left key unchanged. Smooth has
// zero slope at both ends: 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
float Shape(KeyInterpolation mode, float f) {
    switch (mode) {
        case KeyInterpolation::Constant: return 0.0f;
        case KeyInterpolation::Smooth: return f * f * (3.0f - 2.0f * f);
        default: return f;
    }
}

}  // namespace

Vector3 AnimationTrack::SampleVector(float t) const {
    size_t i;
    float f;
    Locate(keys, t, i, f);
    f = Shape(interpolation, f);
    // This early return is also what protects the read of keys[i + 1] below when i is the last
    // key.
    if (f <= 0.0f) return keys[i].vector;
    return math::LerpUnclamped(keys[i].vector, keys[i + 1].vector, f);
}

Quaternion AnimationTrack::SampleRotation(float t) const {
    size_t i;
    float f;
    Locate(keys, t, i, f);
    f = Shape(interpolation, f);
    if (f <= 0.0f) return keys[i].rotation;
    return math::Slerp(keys[i].rotation, keys[i + 1].rotation, f);
}

// Ignores the interpolation setting, as a flag has no value between two keys.
bool AnimationTrack::SampleActive(float t) const {
    size_t i;
    float f;
    Locate(keys, t, i, f);
    return keys[i].active;
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Field("events", &AnimationClip::events);
}

void AnimationClip::OnLoaded() {
    // Must come before the length is worked out, since keys.back() on an empty track is undefined.
    std::erase_if(tracks, [](const AnimationTrack& tr) { return tr.keys.empty(); });  // already reported
    std::erase_if(events, [this](const AnimationEventDef& e) {
        if (!e.function.empty() && std::isfinite(e.time) && e.time >= 0.0f) return false;
        Log::ErrorF("{}: an event needs a function name and a time >= 0 (\"{}\" at {}); it is dropped", path,
                    e.function, e.time);
        return true;
    });
    // A stable sort keeps events with equal times in file order, which is then the order they fire
    // in.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
    float last = 0.0f;
    for (const auto& tr : tracks) last = std::max(last, tr.keys.back().time);
    for (const auto& e : events) last = std::max(last, e.time);
    // Only a negative or non-finite length is replaced; an explicit 0, or a length shorter than
    // the keys, is kept. With the last key at 1.5 and an event at 2.0, the derived length is 2.0.
    if (!std::isfinite(length) || length < 0.0f) length = last;
}

// Returns false if any part was bad, yet keeps the keys that were good. Each Push on the context
// needs its Pop on every path, early returns included, or later messages would name the wrong
// place.
bool FieldCodec<AnimationTrack>::Read(const Json& j, AnimationTrack& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a track object");
        return false;
    }
    bool ok = true;
    // Unknown fields are reported but do not make the read fail.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "path" && k != "property" && k != "interpolation" && k != "keys") {
            ctx.Push(k);
            ctx.Error("unknown field \"" + k + "\"");
            ctx.Pop();
        }
    }
    // A field that is absent counts as success and leaves the target's default in place.
    auto field = [&](const char* name, auto& target) {
        auto it = j.find(name);
        if (it == j.end()) return true;
        ctx.Push(name);
        bool r = FieldCodec<std::decay_t<decltype(target)>>::Read(*it, target, ctx);
        ctx.Pop();
        return r;
    };
    ok &= field("path", out.path);
    if (!j.contains("property")) {
        ctx.Error("a track needs a \"property\" (position, rotation, scale or active)");
        return false;
    }
    // The property must be known before the keys are read, because it decides how each "v" is
    // parsed.
    if (!field("property", out.property)) return false;
    ok &= field("interpolation", out.interpolation);

    out.keys.clear();
    auto keys = j.find("keys");
    ctx.Push("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty()) {
        ctx.Error("a track needs a non-empty array \"keys\"; the track is dropped");
        ctx.Pop();
        return false;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& kj = (*keys)[i];
        ctx.Push(i);
        AnimationKey key;
        bool good = kj.is_object() && kj.contains("t") && NumberFits(kj["t"], key.time) && kj.contains("v");
        if (!good) {
            ctx.Error("a key is {\"t\": seconds, \"v\": value}");
        } else {
            const Json& v = kj["v"];
            ctx.Push("v");
            switch (out.property) {
                case AnimatedProperty::Position:
                case AnimatedProperty::Scale:
                    good = FieldCodec<Vector3>::Read(v, key.vector, ctx);
                    break;
                case AnimatedProperty::Rotation:
                    good = FieldCodec<Quaternion>::Read(v, key.rotation, ctx);
                    // Slerp expects unit quaternions, so the length is fixed once here and not at
                    // each sample.
                    key.rotation = glm::normalize(key.rotation);
                    break;
                case AnimatedProperty::Active:
                    if (v.is_boolean())
                        key.active = v.get<bool>();
                    else if (v.is_number())
                        key.active = v.get<double>() != 0.0;
                    else {
                        ctx.Error("expected true or false");
                        good = false;
                    }
                    break;
            }
            ctx.Pop();
            if (good && (!std::isfinite(key.time) || key.time < 0.0f)) {
                ctx.Error("key time must be >= 0");
                good = false;
            }
        }
        // A bad key is left out while the loop goes on, so one load reports the faults of all the
        // keys.
        if (good) out.keys.push_back(key);
        ok &= good;
        ctx.Pop();
    }
    ctx.Pop();
    // Locate searches by bisection and needs this order; a stable sort keeps keys with equal times
    // as written.
    std::stable_sort(out.keys.begin(), out.keys.end(), [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    return ok;
}

}  // namespace engine
