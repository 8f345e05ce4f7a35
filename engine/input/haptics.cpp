/*
 * Hands vibration pulses to one installed device function, with the switch, device and count
 * shared process-wide.
 */
#include "engine/input/haptics.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool enabled = true;
Haptics::Device device = nullptr;
int played = 0;

}  // namespace

void Haptics::Play(HapticPulse p) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!enabled || !(p.strength > 0.0f) || !(p.seconds > 0.0f)) return;
    // Counted even with no device installed.
    ++played;
    if (device) device(std::min(p.strength, 1.0f), std::min(p.seconds, 2.0f));
}

void Haptics::SetEnabled(bool on) { enabled = on; }
bool Haptics::Enabled() { return enabled; }
void Haptics::SetDevice(Device d) { device = d; }
int Haptics::playedCount() { return played; }

void Haptics::Reset() {
    enabled = true;
    device = nullptr;
    played = 0;
}

}  // namespace engine
