// Synthesises the game's sounds and music loops as 16-bit mono WAV files:
//   portivo-soundgen [OUT_DIR]     (default: assets/sounds)
// Every sound is a pure function of its recipe (noise comes from a fixed-seed generator), so
// running the tool again reproduces the committed files byte for byte.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Effects are written at 44.1 kHz; the soft music loops at half that, which they do not miss.
int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

using Samples = std::vector<double>;

// Deterministic white noise in [-1, 1].
struct Noise {
    uint32_t state = 0x2545F491u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * SAMPLE_RATE), 0.0); }

// A decaying tone with a few harmonics; attack avoids a click at the start.
void AddTone(Samples& s, double start, double length, double freq, double amp, double decay,
             std::initializer_list<double> harmonics = {1.0}, double attack = 0.004) {
    size_t from = static_cast<size_t>(start * SAMPLE_RATE);
    size_t n = static_cast<size_t>(length * SAMPLE_RATE);
    if (s.size() < from + n) s.resize(from + n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env = std::exp(-decay * t) * std::min(1.0, t / attack);
        double tail = std::min(1.0, (length - t) / 0.01);  // fade the last 10 ms
        double v = 0.0;
        int h = 1;
        for (double w : harmonics) v += w * std::sin(2.0 * PI * freq * h++ * t);
        s[from + i] += amp * env * tail * v;
    }
}

void Normalise(Samples& s, double peak) {
    double m = 0.0;
    for (double v : s) m = std::max(m, std::abs(v));
    if (m <= 0.0) return;
    for (double& v : s) v *= peak / m;
}

// A short bright tick: a high partial and a noise transient, both gone in ~40 ms.
Samples Button() {
    Samples s = Silence(0.07);
    AddTone(s, 0.0, 0.07, 1850.0, 0.7, 90.0, {1.0, 0.3}, 0.001);
    Noise noise;
    for (size_t i = 0; i < 220; ++i) s[i] += 0.35 * noise.Next() * (1.0 - static_cast<double>(i) / 220.0);
    Normalise(s, 0.6);
    return s;
}

// Two bell-like notes a fourth apart (B5 then E6), as coins chime.
Samples Coin() {
    Samples s = Silence(0.42);
    AddTone(s, 0.000, 0.12, 987.77, 0.55, 18.0, {1.0, 0.25, 0.1});
    AddTone(s, 0.065, 0.355, 1318.51, 0.7, 9.0, {1.0, 0.3, 0.12});
    Normalise(s, 0.65);
    return s;
}

// A dull low thump: a pitch-dropping sine body and a soft, low-passed noise knock.
Samples Cargo() {
    const double length = 0.26;
    Samples s = Silence(length);
    Noise noise;
    double phase = 0.0, low = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double freq = 48.0 + 90.0 * std::exp(-t * 30.0);
        phase += 2.0 * PI * freq / SAMPLE_RATE;
        double body = std::sin(phase) * std::exp(-t * 14.0) * std::min(1.0, t / 0.002);
        low += 0.08 * (noise.Next() - low);  // one-pole low-pass
        double knock = low * std::exp(-t * 60.0) * 2.5;
        double tail = std::min(1.0, (length - t) / 0.02);
        s[i] = (body + knock) * tail;
    }
    Normalise(s, 0.75);
    return s;
}

// A rising major arpeggio (C5 E5 G5) landing on a held C6 with a fifth above it.
Samples Purchase() {
    Samples s = Silence(0.9);
    const std::initializer_list<double> brass = {1.0, 0.45, 0.25, 0.12};
    AddTone(s, 0.00, 0.16, 523.25, 0.45, 10.0, brass);
    AddTone(s, 0.09, 0.16, 659.25, 0.45, 10.0, brass);
    AddTone(s, 0.18, 0.16, 783.99, 0.45, 10.0, brass);
    AddTone(s, 0.27, 0.63, 1046.50, 0.55, 4.5, brass);
    AddTone(s, 0.27, 0.63, 1567.98, 0.18, 6.0, {1.0, 0.2});
    Normalise(s, 0.7);
    return s;
}

double Seconds(size_t i) { return static_cast<double>(i) / SAMPLE_RATE; }

// A soft wooden knock, higher and shorter than the pickup thump: cargo set down.
Samples Drop() {
    const double length = 0.16;
    Samples s = Silence(length);
    Noise noise;
    noise.state = 0x1234567u;
    double phase = 0.0, low = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Seconds(i);
        double freq = 190.0 + 120.0 * std::exp(-t * 45.0);
        phase += 2.0 * PI * freq / SAMPLE_RATE;
        double body = std::sin(phase) * std::exp(-t * 28.0) * std::min(1.0, t / 0.0015);
        low += 0.2 * (noise.Next() - low);
        double knock = low * std::exp(-t * 90.0) * 1.5;
        s[i] = (body + knock) * std::min(1.0, (length - t) / 0.015);
    }
    Normalise(s, 0.6);
    return s;
}

// A tiny glassy tick for each payment into a price tag.
Samples Tick() {
    Samples s = Silence(0.06);
    AddTone(s, 0.0, 0.06, 2637.0, 0.6, 70.0, {1.0, 0.0, 0.2}, 0.0008);
    Normalise(s, 0.45);
    return s;
}

// Something new on the pier: a quick upward sweep that lands on a soft bell.
Samples Appear() {
    const double sweep = 0.18;
    Samples s = Silence(0.55);
    double phase = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(sweep * SAMPLE_RATE); ++i) {
        double t = Seconds(i);
        double freq = 400.0 + 900.0 * (t / sweep) * (t / sweep);
        phase += 2.0 * PI * freq / SAMPLE_RATE;
        double env = std::sin(PI * t / sweep);
        s[i] += 0.35 * env * std::sin(phase);
    }
    AddTone(s, 0.15, 0.4, 1396.91, 0.5, 8.0, {1.0, 0.3, 0.1});
    AddTone(s, 0.15, 0.4, 2093.0, 0.2, 10.0, {1.0});
    Normalise(s, 0.55);
    return s;
}

// A ship's horn: two detuned low reeds with a slow swell, a slight wobble and a soft end.
Samples Horn() {
    const double length = 1.6;
    Samples s = Silence(length);
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Seconds(i);
        double wobble = 1.0 + 0.004 * std::sin(2.0 * PI * 5.0 * t);
        p1 += 2.0 * PI * 98.0 * wobble / SAMPLE_RATE;
        p2 += 2.0 * PI * 98.9 * wobble / SAMPLE_RATE;
        double v = 0.0;
        for (int h = 1; h <= 7; ++h) v += (std::sin(h * p1) + std::sin(h * p2)) / (h * 1.2);
        double env = std::min(1.0, t / 0.18) * std::min(1.0, (length - t) / 0.45);
        s[i] = v * env;
    }
    Normalise(s, 0.6);
    return s;
}

// A small truck's engine pulling away: a low buzz whose pitch climbs as it goes.
Samples Truck() {
    const double length = 1.0;
    Samples s = Silence(length);
    Noise noise;
    noise.state = 0xBEEF01u;
    double phase = 0.0, low = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Seconds(i);
        double freq = 38.0 + 30.0 * t + 6.0 * std::sin(2.0 * PI * 2.5 * t);
        phase += 2.0 * PI * freq / SAMPLE_RATE;
        double saw = 0.0;
        for (int h = 1; h <= 9; ++h) saw += std::sin(h * phase) / h;
        low += 0.05 * (noise.Next() - low);
        double env = std::min(1.0, t / 0.08) * std::min(1.0, (length - t) / 0.5);
        s[i] = (saw * 0.7 + low * 3.0) * env;
    }
    Normalise(s, 0.5);
    return s;
}

// The truck is back: a friendly double toot.
Samples TruckBack() {
    Samples s = Silence(0.5);
    const std::initializer_list<double> reed = {1.0, 0.6, 0.4, 0.25, 0.15};
    AddTone(s, 0.00, 0.14, 440.0, 0.5, 3.0, reed, 0.01);
    AddTone(s, 0.00, 0.14, 554.37, 0.4, 3.0, reed, 0.01);
    AddTone(s, 0.20, 0.22, 440.0, 0.5, 3.0, reed, 0.01);
    AddTone(s, 0.20, 0.22, 554.37, 0.4, 3.0, reed, 0.01);
    Normalise(s, 0.45);
    return s;
}

// A bubble popping: a very fast upward chirp.
Samples Pop() {
    const double length = 0.12;
    Samples s = Silence(length);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Seconds(i);
        phase += 2.0 * PI * (500.0 + 9000.0 * t) / SAMPLE_RATE;
        s[i] = std::sin(phase) * std::exp(-t * 35.0) * std::min(1.0, t / 0.002);
    }
    Normalise(s, 0.6);
    return s;
}

// The crew speeds up: a bright rising run with a shimmer on top.
Samples Boost() {
    Samples s = Silence(0.9);
    const double notes[] = {523.25, 659.25, 783.99, 1046.50, 1318.51, 1567.98};
    for (int i = 0; i < 6; ++i) AddTone(s, 0.05 * i, 0.5, notes[i], 0.35, 7.0, {1.0, 0.2, 0.08});
    AddTone(s, 0.3, 0.6, 3135.96, 0.12, 5.0, {1.0});
    Normalise(s, 0.55);
    return s;
}

// A gull's cry: two falling "kee-ow" calls of a reedy, slightly rough tone.
Samples Seagull() {
    Samples s = Silence(0.95);
    Noise noise;
    noise.state = 0xC0FFEEu;
    auto call = [&](double start, double length, double top) {
        double phase = 0.0;
        for (size_t i = 0; i < static_cast<size_t>(length * SAMPLE_RATE); ++i) {
            double t = Seconds(i);
            double u = t / length;
            double freq = top * (1.0 - 0.35 * u * u) * (1.0 + 0.01 * noise.Next());
            phase += 2.0 * PI * freq / SAMPLE_RATE;
            double v = std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase);
            double env = std::min(1.0, t / 0.03) * std::pow(1.0 - u, 1.5);
            s[static_cast<size_t>(start * SAMPLE_RATE) + i] += v * env;
        }
    };
    call(0.0, 0.38, 1250.0);
    call(0.45, 0.45, 1150.0);
    Normalise(s, 0.45);
    return s;
}

// A chest lid creaks open and the treasure glitters.
Samples Chest() {
    Samples s = Silence(1.1);
    double phase = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(0.3 * SAMPLE_RATE); ++i) {
        double t = Seconds(i);
        phase += 2.0 * PI * (180.0 + 120.0 * t) / SAMPLE_RATE;
        double grain = 0.5 + 0.5 * std::sin(2.0 * PI * 38.0 * t);  // the creak's stutter
        double v = std::sin(phase) + 0.6 * std::sin(3.0 * phase) + 0.3 * std::sin(5.0 * phase);
        s[i] += 0.25 * v * grain * std::sin(PI * t / 0.3);
    }
    const double sparkle[] = {1567.98, 2093.0, 2637.02, 3135.96, 2637.02, 3135.96, 4186.01};
    for (int i = 0; i < 7; ++i) AddTone(s, 0.28 + 0.07 * i, 0.45, sparkle[i], 0.3, 9.0, {1.0, 0.15});
    Normalise(s, 0.55);
    return s;
}

// A new harbour: a warm fanfare, C major rising to a held chord.
Samples Level() {
    Samples s = Silence(1.9);
    const std::initializer_list<double> brass = {1.0, 0.5, 0.3, 0.15, 0.08};
    AddTone(s, 0.00, 0.2, 392.00, 0.4, 6.0, brass);
    AddTone(s, 0.16, 0.2, 523.25, 0.4, 6.0, brass);
    AddTone(s, 0.32, 0.2, 659.25, 0.4, 6.0, brass);
    for (double f : {523.25, 659.25, 783.99, 1046.50}) AddTone(s, 0.48, 1.42, f, 0.3, 2.2, brass, 0.02);
    Normalise(s, 0.65);
    return s;
}

// ---- music ----

// Adds a note to a loop buffer; what rings past the end wraps to the start, so the loop is seamless.
void AddLoopNote(Samples& loop, double start, double length, double freq, double amp, double attack, double decay,
                 std::initializer_list<double> harmonics) {
    const size_t n = loop.size();
    const size_t from = static_cast<size_t>(start * SAMPLE_RATE);
    const size_t count = static_cast<size_t>(length * SAMPLE_RATE);
    for (size_t i = 0; i < count; ++i) {
        double t = Seconds(i);
        double env = std::min(1.0, t / attack) * std::exp(-decay * t) * std::min(1.0, (length - t) / 0.05);
        double v = 0.0;
        int h = 1;
        for (double w : harmonics) v += w * std::sin(2.0 * PI * freq * h++ * t);
        loop[(from + i) % n] += amp * env * v;
    }
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

struct Song {
    double bpm;
    int root;                  // semitones from A4 of the key's tonic (C4 = -9)
    int chords[4][3];          // four bars, chord tones in semitones above the root
    int melody[32];            // eighth notes on the pentatonic steps; -1 rests
    uint32_t seed;
};

// A calm four-bar loop: soft pad chords, a round bass and a marimba-like tune on top.
Samples Music(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const double bar = 4.0 * beat;
    Samples loop = Silence(4.0 * bar);
    const std::initializer_list<double> pad = {1.0, 0.25, 0.08};
    const std::initializer_list<double> mallet = {1.0, 0.0, 0.0, 0.18};
    const int pentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16};
    for (int b = 0; b < 4; ++b) {
        const double t0 = b * bar;
        for (int tone : song.chords[b]) AddLoopNote(loop, t0, bar + 0.6, Note(song.root + tone), 0.10, 0.35, 0.6, pad);
        AddLoopNote(loop, t0, 2.0 * beat, Note(song.root + song.chords[b][0] - 24), 0.22, 0.01, 2.0, {1.0, 0.35});
        AddLoopNote(loop, t0 + 2.0 * beat, 2.0 * beat, Note(song.root + song.chords[b][0] - 17), 0.16, 0.01, 2.5, {1.0, 0.35});
        for (int e = 0; e < 8; ++e) {
            int step = song.melody[b * 8 + e];
            if (step < 0) continue;
            AddLoopNote(loop, t0 + e * beat / 2.0, 0.7, Note(song.root + 12 + pentatonic[step]), 0.16, 0.003, 6.0, mallet);
        }
    }
    // A faint shaker on the off-beats keeps it moving without drawing the ear.
    Noise noise;
    noise.state = song.seed;
    for (int e = 0; e < 32; ++e) {
        if (e % 2 == 0) continue;
        size_t from = static_cast<size_t>((e * beat / 2.0) * SAMPLE_RATE);
        double high = 0.0, last = 0.0;
        for (size_t i = 0; i < static_cast<size_t>(0.05 * SAMPLE_RATE); ++i) {
            double x = noise.Next();
            high = 0.6 * (high + x - last);  // crude high-pass
            last = x;
            loop[(from + i) % loop.size()] += 0.03 * high * std::exp(-Seconds(i) * 80.0);
        }
    }
    Normalise(loop, 0.5);
    return loop;
}

Samples Music1() {
    // C major, I - vi - IV - V, an easy stroll.
    const Song song{92.0, -9, {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}},
                    {4, -1, 3, 2, -1, 1, 2, -1, 5, -1, 4, 3, -1, 2, 3, -1,
                     2, -1, 1, 0, -1, 1, 2, -1, 3, -1, 2, 1, -1, -1, 1, -1},
                    0x51A3u};
    return Music(song);
}

Samples Music2() {
    // F major, I - iii - IV - I, a little brighter.
    const Song song{100.0, -4, {{0, 4, 7}, {4, 7, 11}, {5, 9, 12}, {0, 4, 7}},
                    {2, 3, 4, -1, 3, -1, 2, -1, 4, -1, 5, 4, -1, 3, -1, -1,
                     3, -1, 4, 5, -1, 4, 3, -1, 2, 1, -1, 2, -1, -1, 0, -1},
                    0x77E1u};
    return Music(song);
}

Samples Music3() {
    // G major, vi - IV - I - V, slower and dreamier.
    const Song song{84.0, -2, {{-3, 0, 4}, {5, 9, 12}, {0, 4, 7}, {7, 11, 14}},
                    {5, -1, -1, 4, -1, 3, -1, -1, 2, -1, 3, -1, 4, -1, -1, -1,
                     4, -1, -1, 3, -1, 2, -1, -1, 1, -1, 2, -1, 1, -1, -1, -1},
                    0x3C9Du};
    return Music(song);
}

void Put16(std::ofstream& f, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void Put32(std::ofstream& f, uint32_t v) {
    Put16(f, static_cast<uint16_t>(v & 0xffff));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::filesystem::path& path, const Samples& s) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    Put32(f, 36 + dataBytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, SAMPLE_RATE);
    Put32(f, SAMPLE_RATE * 2);
    Put16(f, 2);
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, dataBytes);
    for (double v : s) {
        long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: portivo-soundgen [OUT_DIR]\n");
        return 2;
    }
    std::filesystem::path dir = argc == 2 ? argv[1] : "assets/sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "portivo-soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    struct Recipe {
        const char* name;
        Samples (*make)();
        int rate;
    };
    const Recipe recipes[] = {
        {"button", Button, 44100},     {"coin", Coin, 44100},         {"cargo", Cargo, 44100},
        {"purchase", Purchase, 44100}, {"drop", Drop, 44100},         {"tick", Tick, 44100},
        {"appear", Appear, 44100},     {"horn", Horn, 44100},         {"truck", Truck, 44100},
        {"truck_back", TruckBack, 44100}, {"pop", Pop, 44100},        {"boost", Boost, 44100},
        {"seagull", Seagull, 44100},   {"chest", Chest, 44100},       {"level", Level, 44100},
        {"music_1", Music1, 22050},    {"music_2", Music2, 22050},    {"music_3", Music3, 22050},
    };
    for (const Recipe& r : recipes) {
        SAMPLE_RATE = r.rate;
        std::filesystem::path out = dir / (std::string(r.name) + ".wav");
        if (!WriteWav(out, r.make())) {
            std::fprintf(stderr, "portivo-soundgen: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("%s\n", out.c_str());
    }
    return 0;
}
