#pragma once
// Short vibrations for moments the player should feel in the hands: a purchase, a chest.
// The game asks for one with Play; the platform installs the device that plays it (the SDL
// adapter rumbles every attached gamepad). Nothing is played while vibration is off: the
// settings switch it with SetEnabled (on by default).
//
//   engine::Haptics::Play(engine::Haptics::PURCHASE);

namespace engine {

struct HapticPulse {
    float strength = 0.0f;   // 0..1
    float seconds = 0.0f;
};

class Haptics {
public:
    static constexpr HapticPulse PURCHASE{0.45f, 0.12f};
    static constexpr HapticPulse CHEST{0.8f, 0.25f};

    using Device = void (*)(float strength, float seconds);

    static void Play(HapticPulse pulse);
    static void SetEnabled(bool on);
    static bool Enabled();
    // The device that plays the pulses; null for none (headless runs).
    static void SetDevice(Device device);
    // Pulses played since the start (tests, reports): the ones vibration being off held back
    // do not count.
    static int playedCount();
    static void Reset();   // enabled, no device, count 0 (tests)
};

}  // namespace engine
