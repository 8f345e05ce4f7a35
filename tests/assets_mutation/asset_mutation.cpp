// Damaged-asset campaign: a fixed, seeded set of mutations of the JSON files under assets/ (a key
// deleted, a value of another type, huge and negative numbers, a truncated file, "{}", a broken or
// wrong-kind reference), each played headless for a few frames in a forked copy of this process
// on a copy of the assets folder that differs in that one file. Every case must end without a
// crash, a sanitizer report or a hang; every mutation that leaves the file impossible to load as
// authored must be reported by a log line naming the file. Deletions and negative numbers give
// values the loader accepts by design (fields are optional with defaults, signed fields take
// signs), so for them only the first half holds.
//
//   portivo_asset_mutation --source assets/ --work DIR [--cases N] [--jobs J] [--frames F] [--seed S]

#include "app/game_app.h"
#include "app/options.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/render/font.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

namespace {

enum class Kind { DeleteKey, ChangeType, Huge, Negative, Truncate, EmptyObject, BrokenReference, COUNT };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::DeleteKey: return "delete-key";
        case Kind::ChangeType: return "change-type";
        case Kind::Huge: return "huge-number";
        case Kind::Negative: return "negative-number";
        case Kind::Truncate: return "truncate";
        case Kind::EmptyObject: return "empty-object";
        case Kind::BrokenReference: return "broken-reference";
        case Kind::COUNT: break;
    }
    return "?";
}

// Mutations whose result the loader cannot take as authored: each must be reported.
bool MustBeReported(Kind k) { return k != Kind::DeleteKey && k != Kind::Negative; }

// splitmix64: the same cases on every machine and library.
struct Rng {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

struct Site {
    OJson::json_pointer pointer;
    bool isMember = false;  // a key of an object (can be deleted)
};

// Every value under root but the root itself; "comment" texts are for authors and never read.
void CollectSites(const OJson& j, const OJson::json_pointer& at, std::vector<Site>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "comment") continue;
            out.push_back({at / it.key(), true});
            CollectSites(it.value(), at / it.key(), out);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            out.push_back({at / i, false});
            CollectSites(j[i], at / i, out);
        }
    }
}

struct Case {
    size_t index = 0;
    std::string file;  // relative to the assets folder
    Kind kind = Kind::DeleteKey;
    std::string what;  // for messages
    std::string text;  // the mutated file
};

const char* HUGE_PLACEHOLDER = "@@mutation-huge-number@@";

// Builds the mutation of `kind` for one file; false when the file has no place for it.
bool Mutate(const std::string& original, const std::string& file, Kind kind, const std::vector<std::string>& dataFiles,
            const std::vector<std::string>& templateFiles, Rng& rng, Case& c) {
    c.file = file;
    c.kind = kind;
    if (kind == Kind::Truncate) {
        // Anywhere from nothing at all to all but the closing brace.
        const size_t cut = rng.Below(original.size() < 2 ? 1 : original.size() - 1);
        c.text = original.substr(0, cut);
        c.what = "cut at byte " + std::to_string(cut);
        return true;
    }
    if (kind == Kind::EmptyObject) {
        c.text = "{}";
        c.what = "{}";
        return true;
    }
    OJson doc = OJson::parse(original);
    std::vector<Site> sites;
    CollectSites(doc, OJson::json_pointer(), sites);
    std::vector<Site> fit;
    for (const Site& s : sites) {
        const OJson& v = doc.at(s.pointer);
        bool ok = false;
        switch (kind) {
            case Kind::DeleteKey: ok = s.isMember; break;
            case Kind::ChangeType: ok = !v.is_null(); break;
            case Kind::Huge:
            case Kind::Negative: ok = v.is_number(); break;
            case Kind::BrokenReference: {
                const std::string t = v.is_string() ? v.get<std::string>() : std::string();
                ok = t.size() > 5 && t.compare(t.size() - 5, 5, ".json") == 0;
                break;
            }
            default: break;
        }
        if (ok) fit.push_back(s);
    }
    if (fit.empty()) return false;
    const Site& s = fit[rng.Below(fit.size())];
    OJson& v = doc.at(s.pointer);
    const std::string where = s.pointer.to_string();
    switch (kind) {
        case Kind::DeleteKey:
            doc.at(s.pointer.parent_pointer()).erase(s.pointer.back());
            c.what = "deleted " + where;
            break;
        case Kind::ChangeType:
            c.what = where + ": " + std::string(v.type_name()) + " -> " + (v.is_string() ? "boolean" : "string");
            v = v.is_string() ? OJson(true) : OJson("mutated");
            break;
        case Kind::Huge: {
            static const char* values[] = {"1e999", "4294967296", "1e300", "-4294967296", "18446744073709551616"};
            const char* h = values[rng.Below(std::size(values))];
            c.what = where + " = " + h;
            v = HUGE_PLACEHOLDER;
            std::string text = doc.dump(2);
            text.replace(text.find(std::string("\"") + HUGE_PLACEHOLDER + "\""), std::strlen(HUGE_PLACEHOLDER) + 2, h);
            c.text = std::move(text);
            return true;
        }
        case Kind::Negative: {
            const double d = v.get<double>();
            v = d > 0 ? -d : (d == 0 ? -1.0 : d - 1000.0);
            if (v.get<double>() == static_cast<double>(static_cast<long long>(v.get<double>())))
                v = static_cast<long long>(v.get<double>());
            c.what = where + " = " + v.dump();
            break;
        }
        case Kind::BrokenReference: {
            // Half point nowhere; half at a file of the other kind (a template for a data asset...).
            const std::string old = v.get<std::string>();
            const bool wasTemplate = std::find(templateFiles.begin(), templateFiles.end(), old) != templateFiles.end();
            const std::vector<std::string>& other = wasTemplate ? dataFiles : templateFiles;
            if (rng.Below(2) == 0 || other.empty())
                v = "missing/nowhere.json";
            else
                v = other[rng.Below(other.size())];
            c.what = where + ": \"" + old + "\" -> " + v.dump();
            break;
        }
        default: return false;
    }
    c.text = doc.dump(2);
    return true;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

// A folder that mirrors the assets by symbolic links; one file at a time is swapped for a mutant.
void MakeMirror(const fs::path& source, const fs::path& mirror) {
    fs::remove_all(mirror);
    for (const auto& e : fs::recursive_directory_iterator(source)) {
        const fs::path rel = fs::relative(e.path(), source);
        if (e.is_directory())
            fs::create_directories(mirror / rel);
        else
            fs::create_symlink(fs::absolute(e.path()), mirror / rel);
    }
}

// In the child, after the frames: loads the mutated file itself by its kind, so that files the
// first frames never reach (templates instantiated later, data only a later level reads) are
// still read through the loader. Templates are built under an inactive holder: fields are read
// and references resolved, but no game code wakes.
void LoadMutatedFile(const std::string& file, bool isTemplate) {
    engine::World world;
    engine::World::SetCurrent(&world);
    if (isTemplate) {
        if (const engine::Template* t = engine::Assets::LoadTemplate(file)) {
            engine::GameObject* holder = engine::GameObject::Create(world, "Mutation Holder");
            holder->SetActive(false);
            engine::Instantiate(t, &holder->transform());
        }
    } else {
        engine::Assets::LoadAsset(file);
    }
    world.Clear();
    engine::World::SetCurrent(nullptr);
}

struct Options {
    fs::path source, work;
    size_t cases = 500;
    int jobs = 2;
    int frames = 3;
    uint64_t seed = 20261224;
    double timeoutSeconds = 120;
};

struct Running {
    pid_t pid = -1;
    Case c;
    fs::path out;
    std::chrono::steady_clock::time_point started;
};

struct Kinds {
    // Scenes are the run itself; other files (the layer and area tables) have readers of their own.
    std::vector<std::string> data, templates, scenes, other;
    static bool Has(const std::vector<std::string>& v, const std::string& f) { return std::find(v.begin(), v.end(), f) != v.end(); }
};

pid_t Launch(const Options& o, const fs::path& workerDir, const Case* c, const Kinds& kinds, const fs::path& out) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: its own output file, home folders and assets copy.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    const fs::path home = workerDir / "home";
    ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    portivo::AppOptions app;
    app.window.mode = engine::WindowMode::Headless;
    app.frames = o.frames;
    app.seed = 7;
    app.cleanStart = true;
    app.dataDir = (home / "save").string();
    app.assetsDir = (workerDir / "assets").string();
    int code = portivo::RunGame(app);
    if (c && (Kinds::Has(kinds.templates, c->file) || Kinds::Has(kinds.data, c->file)))
        LoadMutatedFile(c->file, Kinds::Has(kinds.templates, c->file));
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return false;
        ++i;
        if (a == "--source") o.source = v;
        else if (a == "--work") o.work = v;
        else if (a == "--cases") o.cases = std::strtoul(v, nullptr, 10);
        else if (a == "--jobs") o.jobs = std::max(1, std::atoi(v));
        else if (a == "--frames") o.frames = std::max(1, std::atoi(v));
        else if (a == "--seed") o.seed = std::strtoull(v, nullptr, 10);
        else if (a == "--timeout") o.timeoutSeconds = std::atof(v);
        else return false;
    }
    return !o.source.empty() && !o.work.empty();
}

// The verdict on one finished case; empty when it passed.
std::string Judge(const Case* c, int status, const std::string& output, bool timedOut, bool& reported) {
    reported = false;
    if (timedOut) return "hung (killed after the time-out)";
    if (WIFSIGNALED(status)) return "crashed with signal " + std::to_string(WTERMSIG(status));
    for (const char* s : {"AddressSanitizer", "UndefinedBehaviorSanitizer", "LeakSanitizer", "runtime error:"})
        if (output.find(s) != std::string::npos) return std::string("sanitizer report (") + s + ")";
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0 && code != 1) return "exit code " + std::to_string(code);
    if (code == 1 && output.find("portivo: ") == std::string::npos) return "exit code 1 without a message on stderr";
    if (!c) return code == 0 ? std::string() : std::string("the unmutated game did not start");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if ((line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0) && line.find(c->file) != std::string::npos) {
            reported = true;
            break;
        }
    if (MustBeReported(c->kind) && !reported) return "not reported: no error or warning names " + c->file;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::fprintf(stderr, "usage: portivo_asset_mutation --source DIR --work DIR [--cases N] [--jobs J] [--frames F] [--seed S]\n");
        return 2;
    }
    o.source = fs::absolute(o.source);
    fs::create_directories(o.work);

    // The files, in a fixed order, sorted by kind.
    std::vector<std::string> files;
    // models/budgets.json is read by the tests that check the models, never by the game.
    for (const auto& e : fs::recursive_directory_iterator(o.source))
        if (e.is_regular_file() && e.path().extension() == ".json") {
            std::string rel = fs::relative(e.path(), o.source).generic_string();
            if (rel != "models/budgets.json") files.push_back(std::move(rel));
        }
    std::sort(files.begin(), files.end());
    Kinds kinds;
    std::map<std::string, std::string> originals;
    for (const std::string& f : files) {
        originals[f] = ReadFile(o.source / f);
        const OJson j = OJson::parse(originals[f], nullptr, false);
        if (j.is_object() && j.contains("objects"))
            kinds.scenes.push_back(f);
        else if (j.is_object() && j.contains("type"))
            kinds.data.push_back(f);
        else if (j.is_object() && (j.contains("components") || j.contains("children")))
            kinds.templates.push_back(f);
        else
            kinds.other.push_back(f);
    }

    // Case i mutates file i mod n; each pass over the files moves every file on to the next kind.
    std::vector<Case> cases;
    Rng rng{o.seed};
    const size_t kindCount = static_cast<size_t>(Kind::COUNT);
    for (size_t i = 0; cases.size() < o.cases && i < o.cases * 4; ++i) {
        const size_t f = i % files.size();
        for (size_t attempt = 0; attempt < kindCount; ++attempt) {
            const Kind kind = static_cast<Kind>((i / files.size() + f + attempt) % kindCount);
            Case c;
            if (Mutate(originals[files[f]], files[f], kind, kinds.data, kinds.templates, rng, c)) {
                c.index = cases.size();
                cases.push_back(std::move(c));
                break;
            }
        }
    }

    // Fonts are not mutated: baking them once here spares every case the cost.
    engine::Application::SetAssetsPathOverride(o.source.string());
    engine::Font::Default();
    engine::Font::Load("fonts/DejaVuSans.ttf");
    engine::Application::SetAssetsPathOverride("");

    std::vector<fs::path> workers;
    for (int w = 0; w < o.jobs; ++w) {
        workers.push_back(o.work / ("worker" + std::to_string(w)));
        MakeMirror(o.source, workers.back() / "assets");
    }

    const auto t0 = std::chrono::steady_clock::now();
    int failures = 0;
    // The unmutated game first: it must start, and cleanly.
    {
        const fs::path out = workers[0] / "baseline.txt";
        const pid_t pid = Launch(o, workers[0], nullptr, kinds, out);
        int status = 0;
        waitpid(pid, &status, 0);
        bool reported = false;
        const std::string output = ReadFile(out);
        std::string verdict = Judge(nullptr, status, output, false, reported);
        if (verdict.empty() && output.find("error: ") != std::string::npos) verdict = "the unmutated game logs errors";
        if (!verdict.empty()) {
            std::fprintf(stderr, "baseline: %s\n%s\n", verdict.c_str(), output.c_str());
            return 1;
        }
    }

    std::vector<Running> running(static_cast<size_t>(o.jobs));
    std::map<Kind, std::pair<int, int>> stats;  // kind -> (cases, reported)
    size_t next = 0, done = 0;
    while (done < cases.size()) {
        for (size_t w = 0; w < running.size(); ++w) {
            Running& r = running[w];
            if (r.pid < 0 && next < cases.size()) {
                r.c = cases[next++];
                const fs::path target = workers[w] / "assets" / r.c.file;
                fs::remove(target);
                WriteFile(target, r.c.text);
                r.out = workers[w] / "case.txt";
                r.started = std::chrono::steady_clock::now();
                r.pid = Launch(o, workers[w], &r.c, kinds, r.out);
            }
            if (r.pid < 0) continue;
            int status = 0;
            bool timedOut = false;
            pid_t got = waitpid(r.pid, &status, WNOHANG);
            if (got == 0) {
                const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
                if (elapsed < o.timeoutSeconds) continue;
                kill(r.pid, SIGKILL);
                waitpid(r.pid, &status, 0);
                timedOut = true;
            }
            const std::string output = ReadFile(r.out);
            bool reported = false;
            const std::string verdict = Judge(&r.c, status, output, timedOut, reported);
            auto& s = stats[r.c.kind];
            ++s.first;
            s.second += reported ? 1 : 0;
            if (!verdict.empty()) {
                ++failures;
                std::fprintf(stderr, "FAIL case %zu %s %s (%s): %s\n", r.c.index, KindName(r.c.kind), r.c.file.c_str(), r.c.what.c_str(),
                             verdict.c_str());
                std::istringstream lines(output);
                int shown = 0;
                for (std::string line; std::getline(lines, line) && shown < 40; ++shown) std::fprintf(stderr, "    %s\n", line.c_str());
            }
            // Put the original back for the next case on this worker.
            const fs::path target = workers[w] / "assets" / r.c.file;
            fs::remove(target);
            fs::create_symlink(o.source / r.c.file, target);
            r.pid = -1;
            ++done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("%zu mutations of %zu files in %.1f s with %d jobs (%d frames each):\n", cases.size(), files.size(), seconds, o.jobs, o.frames);
    for (const auto& [kind, s] : stats)
        std::printf("  %-17s %4d cases, %4d reported%s\n", KindName(kind), s.first, s.second,
                    MustBeReported(kind) ? "" : " (accepted values: only crash-free is required)");
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
