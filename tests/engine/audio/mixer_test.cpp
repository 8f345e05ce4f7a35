/*
 * Checks the mixer by playing small hand-made stereo buffers and comparing the samples that Mix
 * writes, or the state of the voice handles, with values worked out by hand. Constant builds the
 * samples and Data wraps their address and frame count for Play, so a test keeps its vector in a
 * local while it mixes. Each test makes its own Mixer, so no voice, volume or limiter gain carries
 * over from one test to the next.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include <vector>

namespace {

using engine::AudioBus;
using engine::Mixer;
using engine::SoundData;

// Stereo frames where left = value and right = -value, so channel mix-ups show.
std::vector<float> Constant(int frames, float value) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(value);
        s.push_back(-value);
    }
    return s;
}
// Two floats make one frame, so Constant(8, v) holds 16 floats and counts as 8 frames. The result
// points into s, which therefore has to outlive it.
SoundData Data(const std::vector<float>& s) { return {s.data(), static_cast<int>(s.size() / 2)}; }

struct GainCase {
    const char* what;
    float volumeA, volumeB, sfxBus, master;
    bool muted;
    float expectedLeft;  // 0.25 * volumeA + 0.1 * volumeB, times bus and master
    // GoogleTest finds this by argument lookup and prints the case's name in failures instead of
    // the raw bytes of the struct.
    friend void PrintTo(const GainCase& c, std::ostream* os) { *os << c.what; }
};

class MixerGains : public ::testing::TestWithParam<GainCase> {};

TEST_P(MixerGains, SumsTwoVoicesWithTheirVolumes) {
    const GainCase& c = GetParam();
    auto a = Constant(8, 0.25f);
    auto b = Constant(8, 0.1f);
    Mixer m;
    m.SetBusVolume(AudioBus::Sfx, c.sfxBus);
    m.SetMasterVolume(c.master);
    m.SetMuted(c.muted);
    ASSERT_TRUE(m.Play(Data(a), c.volumeA));
    ASSERT_TRUE(m.Play(Data(b), c.volumeB));
    // No case expects 99, so a frame that Mix skipped, or added onto instead of overwriting, would
    // fail.
    std::vector<float> out(2 * 8, 99.0f);
    m.Mix(out.data(), 8);
    for (int f = 0; f < 8; ++f) {
        EXPECT_NEAR(out[2 * f], c.expectedLeft, 1e-6f) << c.what << " frame " << f;
        EXPECT_NEAR(out[2 * f + 1], -c.expectedLeft, 1e-6f) << c.what << " frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerGains,
                         ::testing::Values(GainCase{"unit volumes", 1, 1, 1, 1, false, 0.35f},
                                           GainCase{"voice volumes", 0.5f, 2, 1, 1, false, 0.325f},
                                           GainCase{"bus and master", 1, 1, 0.5f, 0.5f, false, 0.0875f},
                                           GainCase{"negative volume is silence", -1, 1, 1, 1, false, 0.1f},
                                           GainCase{"muted", 1, 1, 1, 1, true, 0.0f}));

TEST(Mixer, LoudSumIsLimitedSmoothlyAndRecoversAfterIt) {
    auto loud = Constant(4096, 0.5f);
    Mixer m;
    for (int i = 0; i < 8; ++i) m.Play(Data(loud));  // a sum of 4.0
    std::vector<float> out(2 * 1024);
    float previous = 0.0f, biggestStep = 0.0f;
    // Four blocks of 1024 frames use up exactly the 4096 frames of the sound, so all eight voices
    // sound until the last frame checked.
    for (int block = 0; block < 4; ++block) {
        m.Mix(out.data(), 1024);
        for (int f = 0; f < 1024; ++f) {
            ASSERT_LE(std::abs(out[2 * f]), 1.0f) << "block " << block << " frame " << f;
            EXPECT_FLOAT_EQ(out[2 * f + 1], -out[2 * f]);
            // The very first frame is left out, since previous is still 0 there and the onset of
            // the sound would count as a step. Later blocks compare with the last frame of the
            // block before.
            if (block + f > 0) biggestStep = std::max(biggestStep, std::abs(out[2 * f] - previous));
            previous = out[2 * f];
        }
    }
    EXPECT_NEAR(out[2 * 1023], Mixer::LIMIT_THRESHOLD, 1e-3f);  // held at the threshold
    EXPECT_LT(biggestStep, 0.01f);                               // no click where the gain moves
    // The sum is 4.0 and the output at most 1.0, so the gain must have come down to about a
    // quarter.
    EXPECT_LT(m.LimiterGain(), 0.3f);

    // Quiet again: the gain returns to 1 within about a second, and quiet sound passes untouched.
    m.StopAll();
    // Longer than the 60 * 1024 = 61440 frames mixed below, so the voice is still sounding when
    // out[0] is read from the last block.
    auto quiet = Constant(96000, 0.2f);
    m.Play(Data(quiet));
    for (int block = 0; block < 60; ++block) m.Mix(out.data(), 1024);
    EXPECT_FLOAT_EQ(m.LimiterGain(), 1.0f);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
}

TEST(Mixer, PitchPlaysFasterAndInterpolates) {
    std::vector<float> ramp;
    // The left channel rises by 0.1 per frame, so a sample shows the position it was read at: 1.5
    // lies halfway between 0.1 and 0.2 and gives 0.15. Frame 7 is the last, so 7.5 gives 0.7, and
    // the next position, 9, is past the end.
    for (int i = 0; i < 8; ++i) ramp.insert(ramp.end(), {0.1f * static_cast<float>(i), 0.0f});
    Mixer m;
    auto v = m.Play(Data(ramp), 1.0f, AudioBus::Sfx, false, 1.5f);
    std::vector<float> out(2 * 8);
    m.Mix(out.data(), 8);
    // frames 0, 1.5, 3, 4.5, 6, 7.5 (interpolated towards itself at the end), then silence
    const float expected[] = {0.0f, 0.15f, 0.3f, 0.45f, 0.6f, 0.7f, 0.0f, 0.0f};
    for (int f = 0; f < 8; ++f) EXPECT_NEAR(out[2 * f], expected[f], 1e-5f) << f;
    EXPECT_FALSE(m.IsPlaying(v));
}

TEST(Mixer, FadeOutEndsTheVoiceAndFadeInReachesItsVolume) {
    auto s = Constant(100, 1.0f);
    Mixer m;
    auto out_ = m.Play(Data(s), 0.5f, AudioBus::Music, true);
    auto in = m.Play(Data(s), 0.0f, AudioBus::Music, true);
    // Both voices loop, so it is the fade and not the end of the sound that ends out_. The last
    // argument makes the difference: out_ stops when its fade is over, while in plays on at 0.25.
    m.FadeVoice(out_, 0.0f, 10, true);
    m.FadeVoice(in, 0.25f, 10, false);
    std::vector<float> out(2 * 20);
    m.Mix(out.data(), 20);
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);       // the first frame still at the old mix
    EXPECT_NEAR(out[2 * 15], 0.25f, 1e-6f);  // after the fades: only the new piece
    EXPECT_FALSE(m.IsPlaying(out_));
    EXPECT_TRUE(m.IsPlaying(in));
}

TEST(Mixer, ShortVoiceEndsAndLeavesSilenceAfterIt) {
    auto a = Constant(3, 0.5f);
    Mixer m;
    auto v = m.Play(Data(a));
    std::vector<float> out(2 * 5);
    m.Mix(out.data(), 5);
    EXPECT_FLOAT_EQ(out[4], 0.5f);   // frame 2
    EXPECT_FLOAT_EQ(out[6], 0.0f);   // frame 3: past the end
    EXPECT_FALSE(m.IsPlaying(v));
    // The voice is given up within the same Mix that ran past its end.
    EXPECT_EQ(m.ActiveVoices(), 0);
}

TEST(Mixer, LoopingVoiceWrapsAcrossBuffers) {
    std::vector<float> ramp = {1, 1, 2, 2, 3, 3};  // frames 1, 2, 3
    Mixer m;
    // Keeps the ramp's values of up to 3 well below full scale, so the limiter does not alter the
    // samples compared below.
    m.SetMasterVolume(0.1f);
    auto v = m.Play(Data(ramp), 1.0f, AudioBus::Music, true);
    std::vector<float> out(2 * 4);
    // Plays 1, 2, 3, 1 and so stops one frame into the second pass; the voice has to keep that
    // position for the next call.
    m.Mix(out.data(), 4);
    m.Mix(out.data(), 4);  // continues at frame 4 of the stream: 2, 3, 1, 2
    const float expected[] = {0.2f, 0.3f, 0.1f, 0.2f};
    for (int f = 0; f < 4; ++f) EXPECT_NEAR(out[2 * f], expected[f], 1e-6f) << f;
    EXPECT_TRUE(m.IsPlaying(v));
}

TEST(Mixer, FullMixerCutsTheOldestEffectButNeverMusic) {
    auto s = Constant(100, 0.01f);
    Mixer m;
    auto music = m.Play(Data(s), 1.0f, AudioBus::Music, true);
    std::vector<engine::VoiceHandle> effects;
    // Starts at 1 because the music already holds one voice.
    for (int i = 1; i < Mixer::MAX_VOICES; ++i) effects.push_back(m.Play(Data(s)));
    ASSERT_EQ(m.ActiveVoices(), Mixer::MAX_VOICES);
    // One voice more than fits. The music is older than all the effects, so cutting purely by age
    // would have ended it instead.
    auto extra = m.Play(Data(s));
    EXPECT_TRUE(extra);
    EXPECT_TRUE(m.IsPlaying(music));
    EXPECT_FALSE(m.IsPlaying(effects.front()));  // the oldest effect made room
    EXPECT_TRUE(m.IsPlaying(effects.back()));
    EXPECT_EQ(m.ActiveVoices(), Mixer::MAX_VOICES);
}

TEST(Mixer, StaleHandleDoesNotTouchTheVoiceThatReusedItsSlot) {
    auto s = Constant(10, 0.5f);
    Mixer m;
    auto first = m.Play(Data(s));
    m.Stop(first);
    auto second = m.Play(Data(s));
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Both calls use the old handle and must do nothing. Had the volume of 0 reached the second
    // voice, the sample below would read 0 instead of 0.5.
    m.Stop(first);
    m.SetVoiceVolume(first, 0.0f);
    EXPECT_TRUE(m.IsPlaying(second));
    std::vector<float> out(2);
    m.Mix(out.data(), 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST(Mixer, EmptySoundDoesNotPlay) {
    Mixer m;
    EXPECT_FALSE(m.Play(SoundData{}));
    float one = 0;
    // The pointer is valid here, so the frame count of 0 alone has to make Play refuse.
    EXPECT_FALSE(m.Play(SoundData{&one, 0}));
    EXPECT_EQ(m.ActiveVoices(), 0);
}

TEST(Mixer, StopBusStopsOnlyThatBus) {
    auto s = Constant(10, 0.5f);
    Mixer m;
    auto music = m.Play(Data(s), 1.0f, AudioBus::Music, true);
    auto effect = m.Play(Data(s));
    m.StopBus(AudioBus::Music);
    EXPECT_FALSE(m.IsPlaying(music));
    EXPECT_TRUE(m.IsPlaying(effect));
}

}  // namespace
