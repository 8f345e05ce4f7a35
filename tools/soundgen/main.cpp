// Synthesises the game's short interface sounds as 16-bit mono WAV files:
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

constexpr int SAMPLE_RATE = 44100;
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
    };
    const Recipe recipes[] = {{"button", Button}, {"coin", Coin}, {"cargo", Cargo}, {"purchase", Purchase}};
    for (const Recipe& r : recipes) {
        std::filesystem::path out = dir / (std::string(r.name) + ".wav");
        if (!WriteWav(out, r.make())) {
            std::fprintf(stderr, "portivo-soundgen: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("%s\n", out.c_str());
    }
    return 0;
}
