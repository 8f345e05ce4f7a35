/*
 * Turns the command line into an AppOptions, or into a one-line message about the first thing
 * wrong with it. The arguments are first split at "=", then walked once: each option is offered to
 * the engine's window parser, and what that does not take goes through a chain of comparisons
 * here. Rules about two options together are tested after the walk, so the order on the command
 * line does not matter to them. When parsing fails, the options read before the mistake stay set,
 * so the caller must not use the result.
 */
#include "app/options.h"

#include "app/build_info.h"

#include "framework/ui/ui_controller.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <fmt/format.h>

namespace portivo {
namespace {

// The whole string must be the number: from_chars stops at the first character it cannot use, and
// the end test then refuses "12x". It skips no leading space and takes no "+", and for an unsigned
// type no "-" either. A number too large for T, such as 4294967296 for uint32_t, is an error and
// leaves `out` as it was.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Plain decimal seconds only: "inf", "nan" and hexadecimal are no length of a run.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    // from_chars reads "inf" and "nan" with success, so only the isfinite test turns them away;
    // "0x10" stops after the 0 and fails the end test. An exponent is accepted: "1e3" is 1000.
    auto r = std::from_chars(s.data(), end, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// "--opt=value" becomes "--opt" "value"; `inlineValue` marks the values that came that way,
// so a flag that takes none can refuse one.
std::vector<std::string> SplitInlineValues(const std::vector<std::string>& args, std::vector<bool>& inlineValue) {
    // `out` and `inlineValue` grow together, so the same index describes the same argument in
    // both. ParseOptions relies on that.
    std::vector<std::string> out;
    for (const std::string& a : args) {
        const size_t eq = a.find('=');
        // Only the first "=" splits, so "--record=a=b" gives "--record" and "a=b". With eq > 2
        // there is at least one letter of a name, so "--=x" stays whole and ends up as an unknown
        // option. "--data-dir=" gives an empty value, which is still marked as inline.
        if (a.starts_with("--") && eq != std::string::npos && eq > 2) {
            out.push_back(a.substr(0, eq));
            inlineValue.push_back(false);
            out.push_back(a.substr(eq + 1));
            inlineValue.push_back(true);
        } else {
            out.push_back(a);
            inlineValue.push_back(false);
        }
    }
    return out;
}

}  // namespace

// Walks the split arguments with one index that also moves over the values: an option that takes a
// value leaves `i` on it, and the loop's own step then goes to the next option.
bool ParseOptions(const std::vector<std::string>& given, AppOptions& o, std::string& error) {
    std::vector<bool> inlineValue;
    const std::vector<std::string> args = SplitInlineValues(given, inlineValue);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string a = args[i];
        // args[i - 1] exists here, because an inline value is pushed right after its name and so
        // is not at index 0. For "--mute=1", "--mute" takes nothing, the loop arrives at "1" and
        // the message names both.
        if (inlineValue[i]) {  // a value left over: its flag takes none
            error = fmt::format("{} takes no value (\"{}={}\")", args[i - 1], args[i - 1], a);
            return false;
        }
        std::string windowError;
        size_t before = i;
        // A true result means the option was a window one, and a filled windowError then means its
        // value was wrong. Otherwise `i` is put back, so the chain below starts from the option
        // itself whatever the call did to the index.
        if (engine::ParseWindowFlag(args, i, o.window, windowError)) {
            if (!windowError.empty()) {
                error = windowError;
                return false;
            }
            // Only options taken by ParseWindowFlag get here; those of the chain below are not put
            // into flagsGiven. The name goes in without its value, which is what the test of
            // conflicting pairs looks up.
            o.flagsGiven.insert(a);
            continue;
        }
        i = before;
        // Takes the next argument as the value of `a` and moves `i` onto it. On false it has
        // already filled `error`, so callers just return. A single dash is let through, so
        // "--frames -5" reaches the range test of --frames and gets that message. An empty value
        // passes too; options that cannot use one test for it themselves.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = fmt::format("{} needs a value", a);
                return false;
            }
            // "--data-dir --help" would make a folder named "--help"; an option name is no
            // value unless given as --opt=--name.
            if (!inlineValue[i + 1] && args[i + 1].starts_with("--")) {
                error = fmt::format("{} needs a value, not the option \"{}\" (for such a name write {}={})", a,
                                    args[i + 1], a, args[i + 1]);
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--print-paths") {
            o.printPaths = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--bot-profile") {
            if (!value(o.botProfile)) return false;
            if (o.botProfile != "casual" && o.botProfile != "strong") {
                error = fmt::format("--bot-profile: \"{}\" is not casual or strong", o.botProfile);
                return false;
            }
        } else if (a == "--stop-on-complete") {
            o.stopOnComplete = true;
        } else if (a == "--stop-on-chest") {
            o.stopOnChest = true;
        } else if (a == "--stop-on-hat") {
            o.stopOnHat = true;
        } else if (a == "--clean-start") {
            o.cleanStart = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // Zero is accepted. A negative count is refused, so -1, the default that means no
            // limit, cannot be given by hand.
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                error = fmt::format("--frames: \"{}\" is not a count of frames", v);
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // Read into a plain integer first, because o.seed is optional: a given seed of 0 must
            // stay different from no seed at all.
            uint32_t s = 0;
            if (!ParseNumber(v, s)) {
                error = fmt::format("--seed: \"{}\" is not a number from 0 to 4294967295", v);
                return false;
            }
            o.seed = s;
        } else if (a == "--sim-seconds") {
            if (!value(v)) return false;
            // Zero is a valid length; a negative one is refused, which keeps the default of -1 for
            // "not given". ParseDouble writes straight into the option, so a refused negative
            // value is left there.
            if (!ParseDouble(v, o.simSeconds) || !(o.simSeconds >= 0)) {
                error = fmt::format("--sim-seconds: \"{}\" is not a number of seconds", v);
                return false;
            }
        } else if (a == "--ad-seconds") {
            if (!value(v)) return false;
            if (!ParseDouble(v, o.adSeconds) || !(o.adSeconds >= 0) || o.adSeconds > 600) {
                error = fmt::format("--ad-seconds: \"{}\" is not a number of seconds from 0 to 600", v);
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            // Reached with "--data-dir=" or with an empty argument in quotes. An empty dataDir
            // means "not given" elsewhere, so accepting it would quietly drop the user's option.
            if (o.dataDir.empty()) {
                error = "--data-dir: the folder name is empty";
                return false;
            }
        } else if (a == "--assets-dir") {
            if (!value(o.assetsDir)) return false;
            if (o.assetsDir.empty()) {
                error = "--assets-dir: the folder name is empty";
                return false;
            }
        } else if (a == "--log-level") {
            if (!value(v)) return false;
            const auto level = engine::ParseLogLevel(v);
            if (!level) {
                error = fmt::format("--log-level: \"{}\" is not one of error, warn, info, debug", v);
                return false;
            }
            o.logLevel = *level;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--report") {
            if (!value(o.report)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--replay") {
            if (!value(o.replay)) return false;
        } else if (a == "--verify") {
            o.verify = true;
        } else if (a == "--show-page") {
            if (!value(v)) return false;
            // Zero serves as "no such page", and it is also the default of showPage, so an
            // accepted name always gives another number.
            o.showPage = Orvanta::UIController::DebugPageNumber(v);
            if (o.showPage == 0) {
                error = fmt::format("--show-page: \"{}\" is not one of game, menu, complete, gameover, store, settings, pause", v);
                return false;
            }
        } else if (a == "--language") {
            if (!value(o.language)) return false;
            // Only the shape is tested, not whether the language exists: "xx" passes. The cast is
            // needed because isalpha is undefined for a negative char, which bytes of UTF-8 text
            // can be. An empty string passes all_of, so the length test below has to refuse it.
            const bool letters = std::all_of(o.language.begin(), o.language.end(),
                                             [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '-'; });
            if (o.language.size() < 2 || o.language.size() > 12 || !letters) {
                error = fmt::format("--language: \"{}\" is not a language code such as en, de or pt-BR", o.language);
                return false;
            }
        } else if (a == "--boot-scene") {
            if (!value(o.bootScene)) return false;
        } else {
            // Arguments without a dash end here too, since there are no positional ones.
            error = fmt::format("unknown option \"{}\" (try --help)", a);
            return false;
        }
    }
    // Each pair would silently take the last one named.
    const std::pair<const char*, const char*> conflicts[] = {
        {"--headless", "--offscreen"}, {"--fullscreen", "--window"}};
    // Works from the names given and not from o.window, which cannot tell that an earlier option
    // was overridden.
    for (const auto& [x, y] : conflicts) {
        if (o.flagsGiven.count(x) && o.flagsGiven.count(y)) {
            error = fmt::format("{} and {} cannot be used together", x, y);
            return false;
        }
    }
    // Needs the finished options: inside the loop, "--verify --replay FILE" would be refused for
    // its order alone.
    if (o.verify && o.replay.empty()) {
        error = "--verify checks a replay: use it with --replay FILE";
        return false;
    }
    // A replay brings its own input, so a bot would compete with it. If both --autoplay and
    // --record are given, the message names --autoplay.
    if (!o.replay.empty() && (o.autoplay || !o.record.empty())) {
        error = fmt::format("--replay plays the recorded input: it cannot be used with {}", o.autoplay ? "--autoplay" : "--record");
        return false;
    }
    if (!o.screenshot.empty() && o.window.mode == engine::WindowMode::Headless) {
        error = "--screenshot needs a picture: use it with --offscreen or a window, not --headless";
        return false;
    }
    return true;
}

// Tests without creating or changing the file, so the answer holds for this moment only. The calls
// that take `ec` report failure through it instead of throwing, and a failed query counts as "no".
bool CheckReportPath(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    fs::path folder = file.parent_path();
    // A bare name such as "state.json" has an empty parent path, which stands for the current
    // folder.
    if (folder.empty()) folder = ".";
    if (fs::is_directory(file, ec)) {
        error = fmt::format("--report: {} is a folder, not a file", path);
    } else if (!fs::is_directory(folder, ec)) {
        // The order matters from here on: the permission tests are about a folder known to exist.
        // A read-only folder is a problem only if the file is not there yet, since overwriting an
        // existing file needs write permission on the file, not on the folder.
        error = fmt::format("--report: cannot write {}: the folder {} does not exist", path, folder.string());
    } else if (::access(folder.c_str(), W_OK) != 0 && !fs::exists(file, ec)) {
        error = fmt::format("--report: cannot write {}: the folder {} is not writable", path, folder.string());
    } else if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) {
        error = fmt::format("--report: cannot write {}: the file is not writable", path);
    } else {
        return true;
    }
    return false;
}

// Written by hand and not derived from ParseOptions, so a new or changed option must be entered in
// both. The note "these six" counts the lines from --window to --mute; an option added among them
// changes that number.
std::string UsageText() {
    return "Usage: portivo [options]\n"
           "  --headless            no window and no GL (tests, autoplay, benchmarks)\n"
           "  --offscreen           render with a real GL context but no display\n"
           "  --window WxH          window size (default: the last one, else 1280x720)\n"
           "  --fullscreen          desktop fullscreen\n"
           "  --vsync on|off|adaptive\n"
           "  --fps-cap N           frames per second at most (0: the display's rate)\n"
           "  --ui-scale F          interface scale on top of the display's (0.5 to 4)\n"
           "  --mute                no sound\n"
           "                        (these six win over the settings for this run and are not saved;\n"
           "                        the settings live in settings.json, see --print-paths)\n"
           "  --frames N            quit after N frames\n"
           "  --sim-seconds S       quit after S seconds of game time\n"
           "  --seed N              seed of the random generator\n"
           "  --data-dir DIR        where the save files live\n"
           "  --assets-dir DIR      read scenes, templates and data from DIR instead of the installed data\n"
           "  --clean-start         ignore the save file (it is replaced at the next save)\n"
           "  --autoplay            a bot plays (attract mode, balancing runs)\n"
           "  --bot-profile P       how the bot plays: casual (the default) or strong (plans by value,\n"
           "                        uses the coffee point, takes every bonus)\n"
           "  --stop-on-complete    quit once the last harbour is complete\n"
           "  --stop-on-chest       quit once the first treasure chest has been opened\n"
           "  --stop-on-hat         quit once the autoplay bot has bought a hat in the store (with\n"
           "                        --stop-on-chest, once it has done both)\n"
           "  --ad-seconds S        length of the rewarded videos' advert (default 5; 0 with --autoplay)\n"
           "  --language CODE       interface language: en, de, fr, es, pt-BR or ru (default: the\n"
           "                        settings' choice, else the system locale's)\n"
           "  --report FILE         write the game's state as JSON at exit\n"
           "  --record FILE         write a replay of this run (seed, save, every input)\n"
           "  --replay FILE         play a replay back (headless: as fast as it goes)\n"
           "  --verify              with --replay: exit 1 unless the game reaches the recorded states\n"
           "  --show-page NAME      open a page at start: menu, complete, gameover, store, settings, pause\n"
           "                        or game (in play, Ctrl+F9 to Ctrl+F12 open game, complete, gameover, menu)\n"
           "  --screenshot FILE     write the last frame as a PNG\n"
           "  --log-level LEVEL     error, warn, info (default) or debug: the least severe lines logged\n"
           "  --print-paths         show where saves, settings and logs live\n"
           "  --version             show the version\n"
           "  --help                show this text\n"
           "In play: Esc pauses, F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot.\n";
}

// Has no line end of its own, unlike UsageText: main prints this one with puts, which adds it, and
// the other with fputs.
std::string VersionText() { return fmt::format("portivo {} (revision {})", BuildVersion(), BuildRevision()); }

}  // namespace portivo
