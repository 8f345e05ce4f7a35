/*
 * Declares the easing curves together with the numbers and names that select them. A curve can be
 * called directly, evaluated once through Interpolate, or fetched as a plain function pointer with
 * GetFunction and kept for repeated use. The enumeration, TypeCount, the lookup table behind
 * GetFunction and the names list below have to change together.
 */
#pragma once
// Easing curves: p in [0, 1] (values outside are evaluated by the same formula), single precision.

#include "engine/assets/reflection.h"

#include <cstdint>

namespace Orvanta {

class Ease {
public:
    // Values are stored in authored data by number; the irregular names are kept as authored.
    enum class Type : int32_t {
        Linear = 0,
        QuadIn = 1,
        QuadOut = 2,
        // Selects a curve that starts slowly, speeds up to the middle and slows down again.
        QuadOutIn = 3,
        CubicIn = 4,
        CubicOut = 5,
        CubicInOut = 6,
        QuartIn = 7,
        QuartOut = 8,
        QuartInOut = 9,
        QuintIn = 10,
        QuintOut = 11,
        QuintInOut = 12,
        SineIn = 13,
        SineOut = 14,
        SineInOut = 15,
        CircIn = 16,
        CircOut = 17,
        CircInOut = 18,
        ExpoIn = 19,
        ExpoOut = 20,
        ExpoInOut = 21,
        ElasticIn = 22,
        ElasticOut = 23,
        ElastinInOut = 24,
        BackIn = 25,
        BackOut = 26,
        BackInOut = 27,
        BounceIn = 28,
        BounceOut = 29,
        BounceInOut = 30,
    };
    // Must equal the number of enumerators, which run from 0 without gaps. It sizes the lookup
    // table and bounds its index, so a value at or above it falls back to Linear.
    static constexpr int TypeCount = 31;

    using Function = float (*)(float);

    // Any value outside the enumeration behaves as Linear.
    static float Interpolate(float p, Type ease);
    static Function GetFunction(Type ease);

    static float Linear(float p);
    static float QuadIn(float p);
    static float QuadOut(float p);
    static float QuadOutIn(float p);
    static float CubicIn(float p);
    static float CubicOut(float p);
    static float CubicInOut(float p);
    static float QuartIn(float p);
    static float QuartOut(float p);
    static float QuartInOut(float p);
    static float QuintIn(float p);
    static float QuintOut(float p);
    static float QuintInOut(float p);
    static float SineIn(float p);
    static float SineOut(float p);
    static float SineInOut(float p);
    static float CircIn(float p);
    static float CircOut(float p);
    static float CircInOut(float p);
    static float ExpoIn(float p);
    static float ExpoOut(float p);
    static float ExpoInOut(float p);
    // The elastic curves swing outside 0 to 1 on the way, so the values they drive must tolerate
    // overshoot; the Back curves do too.
    static float ElasticIn(float p);
    static float ElasticOut(float p);
    static float ElastinInOut(float p);
    static float BackIn(float p);
    static float BackOut(float p);
    static float BackInOut(float p);
    static float BounceIn(float p);
    static float BounceOut(float p);
    static float BounceInOut(float p);
};

}  // namespace Orvanta

// Authored data may name an easing ("QuadOut") or give its number.
template <>
struct engine::EnumTraits<Orvanta::Ease::Type> {
    // Listed in order of value, so the position of a name is its number: position 0 is Linear and
    // position 24 is ElastinInOut.
    static constexpr std::string_view names[] = {
        "Linear",     "QuadIn",    "QuadOut",    "QuadOutIn",    "CubicIn",   "CubicOut",   "CubicInOut", "QuartIn",
        "QuartOut",   "QuartInOut", "QuintIn",   "QuintOut",     "QuintInOut", "SineIn",    "SineOut",    "SineInOut",
        "CircIn",     "CircOut",   "CircInOut",  "ExpoIn",       "ExpoOut",   "ExpoInOut",  "ElasticIn",  "ElasticOut",
        "ElastinInOut", "BackIn",  "BackOut",    "BackInOut",    "BounceIn",  "BounceOut",  "BounceInOut",
    };
};
