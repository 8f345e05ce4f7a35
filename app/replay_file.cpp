/*
 * Packs a Replay into a compact run of bytes and unpacks it again, with file reading and writing
 * around that. EncodeReplay and DecodeReplay go through the same fields in the same order, so a
 * change to one needs the same change in the other and a new FORMAT_VERSION. Lists are stored as a
 * count followed by small differences from the previous item, and both sides must keep the same
 * running values for these to add up. The last eight bytes are a checksum of all before them,
 * tested before the contents are parsed. Reader remembers its first error, and the decoder's loops
 * stop on it.
 */
#include "app/replay_file.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

namespace portivo {
namespace {

// Stands at the very start, so a file of another kind is reported as "not a replay file" and not
// as a damaged one.
constexpr char MAGIC[4] = {'P', 'T', 'V', 'R'};
// The longest string written; Writer::Str cuts a longer one. It must fit the 16-bit length in
// front of a string.
constexpr size_t MAX_STRING = 4096;
static_assert(static_cast<int>(engine::InputEventType::Count) <= 16, "an event's kind shares its byte with the frame gap");

uint64_t Fnv1a(std::span<const uint8_t> bytes) {
    Fnv1a64 h;
    h.Bytes(bytes);
    return h.value();
}

// Appends to `out`. Numbers of fixed width go low byte first whatever the machine's own order, so
// a file can be read on another one.
class Writer {
public:
    std::vector<uint8_t> out;

    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { Fixed(v, 2); }
    void U32(uint32_t v) { Fixed(v, 4); }
    void U64(uint64_t v) { Fixed(v, 8); }
    // Stores the bit pattern, so the float comes back exactly; a rounded frame time could make a
    // replay drift.
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    // Seven bits to a byte, lowest first; the high bit says that more follow. 300 becomes 0xAC
    // 0x02: the low seven bits, 44, with the high bit set, then 300 >> 7 = 2. Values below 128
    // take one byte.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit, so small negative numbers stay short in Var: 0, -1, 1,
    // -2 become 0, 1, 2, 3. A plain cast would make -1 a five-byte number.
    void ZigZag(int32_t v) { Var((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
    void Str(const std::string& s) {
        // The same limit is applied to the length and to the bytes below; if the two differed, all
        // that follows would be read from the wrong place.
        U16(static_cast<uint16_t>(std::min(s.size(), MAX_STRING)));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), MAX_STRING)));
    }
    void Bytes(const std::vector<uint8_t>& b) {
        U32(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }

private:
    void Fixed(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Every read checks what is left first, so no count in the file can make us allocate more
// than the file could hold.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes(b) {}
    std::string error;

    bool ok() const { return error.empty(); }
    size_t left() const { return bytes.size() - pos; }
    // Keeps the first message, since later ones are usually its consequences. Reading is not
    // blocked afterwards, so loops must ask ok() themselves. The constant false lets Need return
    // it directly.
    bool Fail(const char* what) {
        if (error.empty()) error = what;
        return false;
    }
    // Compares with what is left instead of adding n to pos, so a huge n cannot overflow the sum.
    bool Need(size_t n, const char* what) { return n <= left() || Fail(what); }

    // When too few bytes are left, returns 0 and does not move; the caller learns of it through
    // ok().
    uint64_t Fixed(int n, const char* what) {
        if (!Need(size_t(n), what)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(bytes[pos + size_t(i)]) << (8 * i);
        pos += size_t(n);
        return v;
    }
    uint8_t U8(const char* what) { return static_cast<uint8_t>(Fixed(1, what)); }
    uint16_t U16(const char* what) { return static_cast<uint16_t>(Fixed(2, what)); }
    uint32_t U32(const char* what) { return static_cast<uint32_t>(Fixed(4, what)); }
    uint64_t U64(const char* what) { return Fixed(8, what); }
    float F32(const char* what) { return std::bit_cast<float>(U32(what)); }
    uint64_t Var(const char* what) {
        uint64_t v = 0;
        // Ten rounds at most, with shifts from 0 to 63, which is enough for 64 bits. A tenth byte
        // that still has its high bit set falls out of the loop and is an error.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1, what)) return 0;
            const uint8_t b = bytes[pos++];
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(what);
        return 0;
    }
    int32_t ZigZag(const char* what) {
        const uint64_t v = Var(what);
        if (v > 0xffffffffull) {
            Fail(what);
            return 0;
        }
        const auto u = static_cast<uint32_t>(v);
        // The second part is 0 for an even u and all ones for an odd one, which undoes the folding
        // in Writer::ZigZag: 3 gives 1 with all bits flipped, which is -2.
        return static_cast<int32_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    std::string Str(const char* what) {
        const size_t n = U16(what);
        if (n > MAX_STRING || !Need(n, what)) return {};
        std::string s(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        return s;
    }
    std::vector<uint8_t> Bytes(size_t limit, const char* what) {
        const size_t n = U32(what);
        // The limit is tested before the vector is made, so the length in the file alone does not
        // decide the allocation.
        if (n > limit) {
            Fail(what);
            return {};
        }
        if (!Need(n, what)) return {};
        std::vector<uint8_t> b(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        return b;
    }
    // A count of items each at least `minBytes` long.
    size_t Count(size_t minBytes, const char* what) {
        const uint64_t n = Var(what);
        // Divides instead of multiplying, which could overflow. With 12 bytes left and items of at
        // least 5, a count of 2 passes and 3 is refused.
        if (n > left() / std::max<size_t>(minBytes, 1)) {
            Fail(what);
            return 0;
        }
        return static_cast<size_t>(n);
    }

private:
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Whose last value an event's value is told against: each pointer its own, the stick and the
// screen their own.
int64_t ValueKey(const engine::InputEvent& e) {
    // Codes are stored as 32-bit numbers, so keys from 1 << 40 up cannot meet one. Encoder and
    // decoder must both use this function, or the differences are added to the wrong value.
    if (e.type == engine::InputEventType::GamepadStick) return int64_t(1) << 40;
    if (e.type == engine::InputEventType::ScreenSize) return int64_t(2) << 40;
    return e.code;
}

bool FiniteDelta(float dt) { return std::isfinite(dt) && dt >= 0.0f && dt <= 3600.0f; }

}  // namespace

// Refuses names that would point to another folder, with either kind of slash, and those that a C
// string would cut at a zero byte. Only exactly "." and ".." are special; "..a" is a plain name.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Events, checkpoints and navigation swaps must each be sorted by frame: gaps are unsigned, so a
// step back would turn into a huge one that DecodeReplay refuses.
std::vector<uint8_t> EncodeReplay(const Replay& r) {
    Writer w;
    w.out.insert(w.out.end(), std::begin(MAGIC), std::end(MAGIC));
    w.U16(Replay::FORMAT_VERSION);
    w.Str(r.gameVersion);
    w.out.insert(w.out.end(), r.contentHash.begin(), r.contentHash.end());
    w.U32(r.seed);
    w.U32(static_cast<uint32_t>(r.screenWidth));
    w.U32(static_cast<uint32_t>(r.screenHeight));
    w.F32(r.uiScale);
    w.F32(r.dpi);
    w.Str(r.bootScene);
    w.Str(r.language);
    w.F32(r.adSeconds);
    w.U8(r.cleanStart ? 1 : 0);
    for (uint32_t v : r.randomState) w.U32(v);
    w.Var(r.files.size());
    for (const auto& f : r.files) {
        w.Str(f.name);
        w.Bytes(f.bytes);
    }
    // Frames: a run of 1/60 s is a handful of bytes however long.
    std::vector<std::pair<uint64_t, float>> runs;
    for (float dt : r.frameDeltas) {
        // Compares bits and not values, so 0.0 and -0.0 stay separate and each frame time returns
        // unchanged. A hundred equal frames make one run of five bytes: one for the count, four
        // for the float.
        if (!runs.empty() && std::bit_cast<uint32_t>(runs.back().second) == std::bit_cast<uint32_t>(dt))
            ++runs.back().first;
        else
            runs.push_back({1, dt});
    }
    w.Var(runs.size());
    for (const auto& [n, dt] : runs) {
        w.Var(n);
        w.F32(dt);
    }
    w.Var(r.events.size());
    uint32_t frame = 0;
    std::map<int64_t, std::array<uint32_t, 2>> lastValues;
    for (const auto& e : r.events) {
        // The frame gap and the kind share a byte; a value is the change of its bits from the
        // last value of its pointer (or stick), so a held drag costs a byte a component.
        w.Var((uint64_t(e.frame - frame) << 4) | static_cast<uint8_t>(e.event.type));
        frame = e.frame;
        w.ZigZag(e.event.code);
        if (engine::HasValue(e.event.type)) {
            // A key seen for the first time starts from zeros, so its first value is stored in
            // full; the decoder's map starts the same way.
            auto& last = lastValues[ValueKey(e.event)];
            const uint32_t bits[2] = {std::bit_cast<uint32_t>(e.event.value.x), std::bit_cast<uint32_t>(e.event.value.y)};
            for (int i = 0; i < 2; ++i) {
                // The subtraction wraps modulo 2^32 and the decoder's addition wraps back, so the
                // bits are exact however far apart two floats are. An unchanged component is 0,
                // one byte.
                w.ZigZag(static_cast<int32_t>(bits[i] - last[size_t(i)]));
                last[size_t(i)] = bits[i];
            }
        }
    }
    w.Var(r.checkpoints.size());
    // Each list counts its frames from 0 again, independent of the list before it.
    frame = 0;
    for (const auto& c : r.checkpoints) {
        w.Var(c.frame - frame);
        frame = c.frame;
        w.U64(c.stateHash);
    }
    w.Var(r.navigationSwaps.size());
    frame = 0;
    uint64_t ticket = 0;
    for (const auto& n : r.navigationSwaps) {
        w.Var(n.frame - frame);
        w.Var(n.ticket - ticket);
        frame = n.frame;
        ticket = n.ticket;
    }
    // The checksum is computed before U64 appends it, so it covers everything from MAGIC on but
    // not itself.
    w.U64(Fnv1a(w.out));
    return w.out;
}

// On false, `out` is an empty Replay: it is cleared here, and again after an error in the
// contents.
bool DecodeReplay(std::span<const uint8_t> bytes, Replay& out, std::string& error) {
    out = Replay{};
    // The shortest length is 4 + 2 + 8 = 14 bytes: magic, version and checksum. The slicing below
    // depends on it.
    if (bytes.size() < sizeof(MAGIC) + 2 + 8 || std::memcmp(bytes.data(), MAGIC, sizeof(MAGIC)) != 0) {
        error = "not a replay file";
        return false;
    }
    const auto body = bytes.first(bytes.size() - 8);
    Reader tail(bytes.last(8));
    if (tail.U64("") != Fnv1a(body)) {
        error = "the replay file is damaged or cut short (its checksum does not match)";
        return false;
    }
    Reader r(body.subspan(sizeof(MAGIC)));
    const uint16_t version = r.U16("header");
    // Tested before any other field, because another format may lay out the rest differently.
    if (version != Replay::FORMAT_VERSION) {
        error = "the replay file has format " + std::to_string(version) + "; this build reads format " +
                std::to_string(Replay::FORMAT_VERSION);
        return false;
    }
    out.gameVersion = r.Str("game version");
    for (auto& b : out.contentHash) b = r.U8("content hash");
    out.seed = r.U32("seed");
    out.screenWidth = static_cast<int32_t>(r.U32("screen"));
    out.screenHeight = static_cast<int32_t>(r.U32("screen"));
    out.uiScale = r.F32("ui scale");
    out.dpi = r.F32("dpi");
    out.bootScene = r.Str("scene");
    out.language = r.Str("language");
    out.adSeconds = r.F32("advert length");
    const uint8_t flags = r.U8("flags");
    // Bit 0 is cleanStart; a set bit that this build does not know is refused rather than ignored.
    if (flags > 1) r.Fail("unknown flags");
    out.cleanStart = flags & 1;
    for (auto& v : out.randomState) v = r.U32("random state");
    // A stored width above 2^31 - 1 turns negative in the cast and fails the test for <= 0. The
    // advert length need only be finite, as AppOptions uses -1 for the scene's own.
    if (r.ok() && (out.screenWidth <= 0 || out.screenHeight <= 0 || out.screenWidth > 16384 || out.screenHeight > 16384 ||
                   !std::isfinite(out.uiScale) || out.uiScale <= 0.0f || !std::isfinite(out.dpi) || !std::isfinite(out.adSeconds)))
        r.Fail("header values out of range");
    // Six is the smallest data file entry: two bytes for the name's length and four for that of
    // the contents. The counts below follow the same idea: 5 for a run, 2 for an event, 9 for a
    // checkpoint, 2 for a swap.
    const size_t files = r.Count(6, "files");
    if (files > Replay::MAX_FILES) r.Fail("too many data files");
    for (size_t i = 0; r.ok() && i < files; ++i) {
        ReplayDataFile f;
        f.name = r.Str("data file");
        f.bytes = r.Bytes(Replay::MAX_FILE_BYTES, "data file");
        if (r.ok() && !IsPlainFileName(f.name)) r.Fail("a data file's name is not a plain file name");
        out.files.push_back(std::move(f));
    }
    const size_t runs = r.Count(5, "frames");
    for (size_t i = 0; r.ok() && i < runs; ++i) {
        const uint64_t n = r.Var("frames");
        const float dt = r.F32("frames");
        if (!r.ok()) break;
        // 2^31 frames is a year at 60 fps: more is a damaged count, not a game.
        if (n == 0 || n > (1ull << 31) - out.frameDeltas.size() || !FiniteDelta(dt)) {
            r.Fail("frames out of range");
            break;
        }
        out.frameDeltas.insert(out.frameDeltas.end(), static_cast<size_t>(n), dt);
    }
    const size_t events = r.Count(2, "events");
    out.events.reserve(events);
    uint64_t frame = 0;
    std::map<int64_t, std::array<uint32_t, 2>> lastValues;
    for (size_t i = 0; r.ok() && i < events; ++i) {
        ReplayEvent e;
        const uint64_t head = r.Var("events");
        frame += head >> 4;
        const auto type = static_cast<uint8_t>(head & 15);
        e.event.code = r.ZigZag("events");
        // Must come before HasValue, which is then skipped through r.ok() and so is not asked
        // about an unknown kind.
        if (type >= static_cast<uint8_t>(engine::InputEventType::Count)) r.Fail("an event of an unknown kind");
        e.event.type = static_cast<engine::InputEventType>(type);
        if (r.ok() && engine::HasValue(e.event.type)) {
            auto& last = lastValues[ValueKey(e.event)];
            for (size_t k = 0; k < 2; ++k) last[k] += static_cast<uint32_t>(r.ZigZag("events"));
            e.event.value = engine::Vector2(std::bit_cast<float>(last[0]), std::bit_cast<float>(last[1]));
            if (!std::isfinite(e.event.value.x) || !std::isfinite(e.event.value.y)) r.Fail("an event off the screen");
        }
        // A frame equal to the number of deltas is allowed: it marks the point after the last
        // frame.
        if (r.ok() && frame > out.frameDeltas.size()) r.Fail("an event after the last frame");
        e.frame = static_cast<uint32_t>(frame);
        out.events.push_back(e);
    }
    const size_t checks = r.Count(9, "checkpoints");
    frame = 0;
    for (size_t i = 0; r.ok() && i < checks; ++i) {
        ReplayCheckpoint c;
        frame += r.Var("checkpoints");
        c.stateHash = r.U64("checkpoints");
        if (r.ok() && frame > out.frameDeltas.size()) r.Fail("a checkpoint after the last frame");
        c.frame = static_cast<uint32_t>(frame);
        out.checkpoints.push_back(c);
    }
    const size_t swaps = r.Count(2, "navigation");
    frame = 0;
    uint64_t ticket = 0;
    for (size_t i = 0; r.ok() && i < swaps; ++i) {
        frame += r.Var("navigation");
        ticket += r.Var("navigation");
        if (r.ok() && frame > out.frameDeltas.size()) r.Fail("a navigation swap after the last frame");
        out.navigationSwaps.push_back({static_cast<uint32_t>(frame), ticket});
    }
    // Leftover bytes under a matching checksum mean that writer and reader disagree about the
    // layout.
    if (r.ok() && r.left() != 0) r.Fail("bytes after the end");
    if (!r.ok()) {
        error = "the replay file is damaged: " + r.error;
        out = Replay{};
        return false;
    }
    return true;
}

// `out` is touched only once the whole file is in memory; a failure to open or read leaves it as
// it was.
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // Ten minutes of play is well under a megabyte; a gigabyte is not a replay.
    if (size < 0 || static_cast<uint64_t>(size) > (1ull << 30)) {
        error = path + " is too large to be a replay";
        return false;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    if (!DecodeReplay(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Writes beside the target and then renames, so a failed write leaves an earlier replay at `path`
// as it was. The temporary file is in the same folder because a rename does not work across file
// systems.
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Brings out errors such as a full disk before the test below; without it they could first
        // show up in the destructor, where nobody sees them. The block closes the stream before
        // the rename.
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace portivo
