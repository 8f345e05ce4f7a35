/*
 * Stores files so that an interrupted write can be recovered from, and loads them back with a
 * checksum test and a fallback. WriteLocked stages the new bytes and their SHA-256 line under
 * temporary names, lets KeepBackup preserve the present file, then renames the new ones into
 * place. Load tries the file, then its backup, then copies whose checksum disagreed, and writes
 * whatever it rescued back under the real name. WriteFile and Load hold the same lock per path,
 * and the outcome of a write is noted for LastWriteProblem.
 */
#include "framework/save/serializer.h"

#include "framework/save/sha256.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvanta {
namespace {

// A longer checksum file counts as unparsable, which CheckSum reports as a mismatch rather than as
// no checksum.
constexpr size_t MAX_SUM_FILE_SIZE = 4096;

// Reads errno, so it has to be called straight after the call that failed.
std::string Errno(const char* what, const std::string& path) {
    return fmt::format("{} {}: {}", what, path, std::strerror(errno));
}

// Words a player can act on for an errno of a failed write.
std::string ProblemFor(int code) {
    using P = Serializer::WriteProblem;
    // The codes come from system calls and from std::error_code values of the filesystem library.
    // Those without wording of their own fall back to the system's text.
    switch (code) {
        case EROFS: return P::DISK_READ_ONLY;
        case EACCES:
        case EPERM: return P::FOLDER_READ_ONLY;
        case ENOSPC:
        case EDQUOT: return P::DISK_FULL;
        case ENOTDIR:
        case EEXIST: return P::NOT_A_FOLDER;
        case ENOENT: return P::FOLDER_MISSING;
        default: return std::strerror(code);
    }
}

// Writes note their outcome on the writer thread while the main thread reads it through
// LastWriteProblem.
std::mutex problemsLock;
std::map<std::string, std::string>& Problems() {
    static std::map<std::string, std::string> problems;
    return problems;
}

// An empty problem records success and overwrites the reason left by an earlier failure.
void NoteWrite(const std::string& path, const std::string& problem) {
    std::lock_guard lock(problemsLock);
    Problems()[path] = problem;
}

std::string PendingSumPath(const std::string& path) {
    return Serializer::SumPath(path) + ".tmp";
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so a name can be appended directly: "a/b/save" gives "a/b/", "/save"
// gives "/", and a bare "save" gives "./".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A simulated crash point. When the hook returns true the caller returns at once without cleaning
// up, leaving the files as a killed process would; with no hook the answer is false.
bool Crash(std::string_view at) {
    return Serializer::crashHook && Serializer::crashHook(at);
}

// One lock per file: the writer thread and the main thread may both reach the same name.
std::mutex& FileLock(const std::string& path) {
    // Guards the map only while an entry is found or made. The returned reference stays valid
    // afterwards, since std::map does not move its nodes and none is erased here. The key is the
    // path text, so users of one file must spell it alike.
    static std::mutex guard;
    static std::map<std::string, std::mutex> locks;
    std::lock_guard lock(guard);
    return locks[path];
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write(2) may take fewer bytes than asked. If 6 of 10 go out, the next round starts at
        // offset 6 with 4 left. An empty span skips the loop and counts as written.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates `path` with `bytes`, flushed to disk before it is closed.
bool WriteDurable(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    // O_TRUNC clears whatever an interrupted write left under this name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno("cannot create", path);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = Errno("cannot write", path);
    // A rename changes only the name. Without this flush, the new name could survive a power loss
    // while its contents did not.
    if (ok && ::fsync(fd) != 0) {
        error = Errno("cannot flush", path);
        ok = false;
    }
    // The descriptor is closed in either case, but a close error is reported only when nothing
    // failed earlier, so the first cause stays in the message.
    if (::close(fd) != 0 && ok) {
        error = Errno("cannot close", path);
        ok = false;
    }
    return ok;
}

// Makes the renames and removals in the folder of `path` durable, in the order they were made.
void SyncFolder(const std::string& path) {
    // A rename lives in the folder's own data, so the folder has to be flushed as well as the
    // file. This is best effort: a failure here is not reported.
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// `target` := `source` in one step (a hard link, or a flushed copy where there are none).
bool ReplaceWithCopy(const std::string& source, std::span<const uint8_t> sourceBytes, const std::string& target,
                     std::string& error) {
    // A leftover staging name may be a hard link to the source. It has to go first: otherwise link
    // would fail because the name exists, and the fallback copy would truncate the source through
    // the shared link.
    const std::string staging = target + ".tmp";
    ::unlink(staging.c_str());
    // A link costs no copying, and it keeps the old contents because a later write replaces NAME
    // by rename instead of rewriting it in place. The copy from sourceBytes serves file systems
    // without hard links.
    if (::link(source.c_str(), staging.c_str()) != 0 && !WriteDurable(staging, sourceBytes, error)) {
        ::unlink(staging.c_str());
        return false;
    }
    // If the target is already a link to the same file, POSIX rename succeeds and leaves both
    // names. The unlink above clears the leftover on the next call.
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        error = Errno("cannot rename", staging);
        ::unlink(staging.c_str());
        return false;
    }
    return true;
}

// Digest, two spaces, base name and newline, the layout that sha256sum reads. ParseSumFile looks
// at the digest and the character after it, not at the name.
std::string SumLineFor(const std::string& path, const std::string& hex) {
    return hex + "  " + BaseName(path) + "\n";
}

// WriteLocked tells these apart: a Failed backup does not stop the new file from going in, while
// Crashed ends the write where it stands.
enum class Step { Done, Failed, Crashed };

struct BackupPlan {
    bool exists = false;  // there is a NAME to back up
    // Kept in memory for the case where a hard link is impossible and the backup has to be written
    // as a copy.
    std::vector<uint8_t> current;
    std::string expected;  // the hash NAME.bak.sum is to hold, "" for none
};

// Decided before the write touches NAME.sum.tmp, which may still vouch for the current NAME.
BackupPlan PlanBackup(const std::string& path) {
    BackupPlan plan;
    bool missing = false;
    std::string error;
    // In both failing cases exists stays false, so KeepBackup does nothing and an older backup
    // remains in place.
    if (!Serializer::ReadFile(path, plan.current, missing, error)) {
        if (missing) return plan;
        // The new file still goes in; only the safety copy is missing.
        engine::Log::WarningF("[Serializer]: No backup of {}: {}", path, error);
        return plan;
    }
    plan.exists = true;
    // A file that fails its checksum hands the failure on to its backup rather than a blessing.
    const Serializer::SumCheck check = Serializer::CheckSum(path, plan.current);
    // Pending means that NAME agrees with NAME.sum.tmp, the state left by a write that ended
    // between its two final renames. Such a file is as good as a matched one. With no checksum
    // file at all, expected stays empty.
    if (check.status == Serializer::SumStatus::Matched || check.status == Serializer::SumStatus::Pending) {
        plan.expected = check.actual;
    } else if (check.status == Serializer::SumStatus::Mismatch) {
        // A mismatch whose checksum cannot be parsed still needs a non-empty value, since
        // KeepBackup takes empty to mean an unchecked file.
        plan.expected = check.expected.empty() ? std::string(64, '0') : check.expected;
    }
    return plan;
}

// NAME.bak and NAME.bak.sum := the current NAME and a checksum that tells what it should hold. The
// same order as for NAME itself: the backup's checksum goes to NAME.bak.sum.tmp first, which a load
// accepts for a backup it matches.
Step KeepBackup(const std::string& path, BackupPlan plan) {
    if (!plan.exists) return Step::Done;
    const std::string backup = Serializer::BackupPath(path);
    const std::string backupSum = Serializer::SumPath(backup);
    const std::string pendingBackupSum = PendingSumPath(backup);
    const std::vector<uint8_t>& current = plan.current;
    std::string& expected = plan.expected;
    std::string error;
    if (!expected.empty() && !WriteDurable(pendingBackupSum, AsBytes(SumLineFor(backup, expected)), error)) {
        engine::Log::WarningF("[Serializer]: No checksum for the backup of {}: {}", path, error);
        ::unlink(pendingBackupSum.c_str());
        // Also turns off the rename of the pending checksum further down.
        expected.clear();
    }
    if (expected.empty()) {
        // An unchecked file makes an unchecked backup; never one judged by another file's sum.
        ::unlink(backupSum.c_str());
    }
    if (Crash("backup-sum-temp-written")) return Step::Crashed;

    // From here until the checksum is renamed, the backup may disagree with its old NAME.bak.sum.
    // CheckSum then finds the match in NAME.bak.sum.tmp and reports Pending.
    if (!ReplaceWithCopy(path, current, backup, error)) {
        engine::Log::WarningF("[Serializer]: No backup of {}: {}", path, error);
        ::unlink(pendingBackupSum.c_str());
        return Step::Failed;
    }
    if (Crash("backup-kept")) return Step::Crashed;

    if (!expected.empty() && ::rename(pendingBackupSum.c_str(), backupSum.c_str()) != 0) {
        engine::Log::WarningF("[Serializer]: {}", Errno("cannot rename", pendingBackupSum));
    }
    // The backup pair is on disk before NAME changes.
    SyncFolder(path);
    if (Crash("backup-sum-kept")) return Step::Crashed;
    return Step::Done;
}

bool WriteLocked(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string folder = FolderOf(path);
    // A bare name lives in the current directory, so there is no folder to create.
    if (path.find('/') != std::string::npos) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            engine::Log::ErrorF("[Serializer]: Cannot create folder {}: {}", folder, ec.message());
            NoteWrite(path, ProblemFor(ec.value()));
            return false;
        }
    }

    BackupPlan backup = PlanBackup(path);
    std::string error;
    const std::string temp = Serializer::TempPath(path);
    const std::string pendingSum = PendingSumPath(path);
    // Up to the rename below, a failure leaves NAME itself untouched and removes the staged files.
    if (!WriteDurable(temp, bytes, error)) {
        NoteWrite(path, ProblemFor(errno));
        engine::Log::ErrorF("[Serializer]: {}", error);
        ::unlink(temp.c_str());
        return false;
    }
    if (Crash("temp-written")) return false;

    // Without its checksum the new file would look damaged next to the old checksum.
    if (!WriteDurable(pendingSum, AsBytes(Serializer::SumLine(path, bytes)), error)) {
        NoteWrite(path, ProblemFor(errno));
        engine::Log::ErrorF("[Serializer]: {}", error);
        ::unlink(temp.c_str());
        ::unlink(pendingSum.c_str());
        return false;
    }
    if (Crash("sum-temp-written")) return false;

    // A failed backup has been logged by now and does not hold up the new bytes; only a simulated
    // crash returns here.
    if (KeepBackup(path, std::move(backup)) == Step::Crashed) return false;

    // The moment the new contents take over. Before it, NAME still holds the old bytes; after it,
    // NAME holds the new ones and NAME.sum.tmp vouches for them. Renaming the checksum first would
    // leave a gap in which the old file stands beside the new checksum.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        NoteWrite(path, ProblemFor(errno));
        engine::Log::ErrorF("[Serializer]: {}", Errno("cannot rename", temp));
        ::unlink(temp.c_str());
        ::unlink(pendingSum.c_str());
        return false;
    }
    // Flushing between the two renames keeps their order on disk as well, so the checksum does not
    // arrive before the file it describes.
    SyncFolder(path);
    if (Crash("renamed")) return false;

    if (::rename(pendingSum.c_str(), Serializer::SumPath(path).c_str()) != 0) {
        // NAME matches NAME.sum.tmp, which the next load accepts and renames.
        engine::Log::WarningF("[Serializer]: {}", Errno("cannot rename", pendingSum));
    }
    SyncFolder(path);
    // Reached even when the checksum rename failed, because the new bytes are in place and a load
    // can verify them.
    NoteWrite(path, {});
    return true;
}

// Moves a damaged `path` out of the way of the next write, keeping the last few.
bool KeepAside(const std::string& path) {
    const std::string aside = Serializer::UnreadablePath(path, std::time(nullptr));
    // Renaming also works for a folder standing under the file's name, which ReadFile rejects.
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        engine::Log::ErrorF("[Serializer]: {}", Errno("cannot keep aside", path));
        return false;
    }
    // Its checksum described the file that just went.
    ::unlink(Serializer::SumPath(path).c_str());
    ::unlink(PendingSumPath(path).c_str());
    engine::Log::WarningF("[Serializer]: The unreadable file is kept as {}", aside);
    const auto kept = Serializer::UnreadableFiles(path);
    // The list is sorted oldest first, so the front goes. With five files and a limit of 3, i
    // takes 0 and 1. Adding to i, rather than subtracting from the size, avoids unsigned
    // wrap-around when there are fewer files than the limit.
    for (size_t i = 0; i + Serializer::KEPT_UNREADABLE < kept.size(); ++i) {
        std::error_code ec;
        // remove_all rather than remove, since what was set aside may be a folder with contents.
        if (std::filesystem::remove_all(kept[i], ec) > 0) {
            engine::Log::InfoF("[Serializer]: Removed the oldest unreadable file {}", kept[i]);
        }
    }
    SyncFolder(path);
    return true;
}

}  // namespace

std::function<bool(std::string_view)> Serializer::crashHook;

std::string Serializer::GetPersistentDataPath() {
    std::string path = engine::Application::persistentDataPath();
    // Callers append a file name directly, so the path has to end in a slash.
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

// Logs an unsupported type but does not stop the caller: Load goes on to read and decode.
void Serializer::CheckType(SerializeType type) {
    if (type != SerializeType::Binary) engine::Log::Error("Serialization type is not found.");
}

std::string Serializer::UnreadablePath(const std::string& path, std::time_t when) {
    // UTC keeps the stamps in order when the local clock changes for daylight saving.
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = UnreadablePath(path) + "." + stamp;
    // Several in one second: a counter above any in use, so that names still sort by age even after
    // the oldest were removed.
    int last = 0;
    // With nothing from this second the plain name is used. If the plain name exists, last is 1
    // and the next is "-002"; if "-002" and "-005" remain, the next is "-006".
    for (const auto& name : UnreadableFiles(path)) {
        if (name == base)
            last = std::max(last, 1);
        else if (name.size() == base.size() + 4 && name.starts_with(base) && name[base.size()] == '-') {
            last = std::max(last, std::atoi(name.c_str() + base.size() + 1));
        }
    }
    return last == 0 ? base : fmt::format("{}-{:03}", base, last + 1);
}

std::vector<std::string> Serializer::UnreadableFiles(const std::string& path) {
    const std::string prefix = BaseName(UnreadablePath(path)) + ".";
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error part way ends the loop with
    // the names found so far.
    for (std::filesystem::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.starts_with(prefix)) names.push_back(name);
    }
    // The stamp has a fixed width with the year first, so text order is age order. A plain name
    // sorts before its own "-002".
    std::sort(names.begin(), names.end());
    for (auto& n : names) n = FolderOf(path) + n;
    return names;
}

bool Serializer::ReadFile(const std::string& path, std::vector<uint8_t>& bytes, bool& missing, std::string& error) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Set for a file that is not there and for no other failure. Load depends on the
        // difference: a missing file may mean a new game, while one that cannot be opened is set
        // aside.
        missing = errno == ENOENT;
        error = Errno("cannot open", path);
        return false;
    }
    struct stat st {};
    // Opening a folder for reading succeeds on Linux, so the type has to be checked. Asking the
    // descriptor rather than the path makes the answer apply to the file being read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fmt::format("{} is not a regular file", path);
        ::close(fd);
        return false;
    }
    // Checked before the resize, so an oversized file does not cause a huge allocation.
    if (static_cast<uint64_t>(st.st_size) > MAX_FILE_SIZE) {
        error = fmt::format("{} is larger than {} bytes", path, MAX_FILE_SIZE);
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // Fewer bytes than fstat promised means a read error or a file that shrank meanwhile; a
    // partial file is not passed on as a good one.
    if (done != bytes.size()) {
        error = fmt::format("cannot read {}", path);
        return false;
    }
    return true;
}

std::string Serializer::SumLine(const std::string& path, std::span<const uint8_t> bytes) {
    return SumLineFor(path, Sha256::ToHex(Sha256::Hash(bytes)));
}

std::optional<std::string> Serializer::ParseSumFile(std::span<const uint8_t> text) {
    // A SHA-256 digest takes 64 hex digits, so anything shorter cannot hold one.
    if (text.size() < 64 || text.size() > MAX_SUM_FILE_SIZE) return std::nullopt;
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    const auto digest = Sha256::FromHex(view.substr(0, 64));
    if (!digest) return std::nullopt;
    // The digest must end where the text ends or at white space; a 65th hex digit makes the file
    // invalid.
    if (view.size() > 64 && view[64] != ' ' && view[64] != '\t' && view[64] != '\n' && view[64] != '\r') {
        return std::nullopt;
    }
    // Encoding the digest again gives the form that CheckSum computes, so the two can be compared
    // as text.
    return Sha256::ToHex(*digest);
}

Serializer::SumCheck Serializer::CheckSum(const std::string& path, std::span<const uint8_t> bytes) {
    SumCheck check;
    check.actual = Sha256::ToHex(Sha256::Hash(bytes));
    const auto read = [](const std::string& file, bool& present) -> std::optional<std::string> {
        std::vector<uint8_t> text;
        bool missing = false;
        std::string error;
        // A checksum file that exists but cannot be read counts as present. The result is then a
        // mismatch, not an unchecked file.
        present = ReadFile(file, text, missing, error) || !missing;
        return present ? ParseSumFile(text) : std::nullopt;
    };
    bool sumPresent = false, pendingPresent = false;
    const auto sum = read(SumPath(path), sumPresent);
    check.sumFile = SumPath(path);
    if (sum && *sum == check.actual) {
        check.status = SumStatus::Matched;
        check.expected = *sum;
        return check;
    }
    const auto pending = read(PendingSumPath(path), pendingPresent);
    // The pending checksum counts only when it matches. If a write stopped before NAME was
    // replaced, the old file still matches its own checksum above and the pending one is not
    // consulted.
    if (pending && *pending == check.actual) {
        check.status = SumStatus::Pending;
        check.sumFile = PendingSumPath(path);
        check.expected = *pending;
        return check;
    }
    // Without NAME.sum the status keeps its initial value, even if a pending checksum exists that
    // does not match.
    if (sumPresent) {
        check.status = SumStatus::Mismatch;
        check.expected = sum.value_or("");
    }
    return check;
}

bool Serializer::WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    // WriteLocked expects this lock to be held. Load holds it already and calls WriteLocked
    // directly, because locking a std::mutex twice on one thread is not allowed.
    std::lock_guard lock(FileLock(path));
    return WriteLocked(path, bytes);
}

std::string Serializer::LastWriteProblem(const std::string& path) {
    std::lock_guard lock(problemsLock);
    auto it = Problems().find(path);
    // Empty both for a path not written in this run and for one whose last noted write succeeded.
    return it == Problems().end() ? std::string() : it->second;
}

bool Serializer::CanWriteIn(const std::string& folder, std::string& problem) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        problem = ProblemFor(ec.value());
        return false;
    }
    // Creating files in a folder takes write permission, and reaching them takes search
    // permission. No file is written, so a full disk shows up only at the first real write.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        problem = ProblemFor(errno);
        return false;
    }
    problem.clear();
    return true;
}

Serializer::LoadResult Serializer::Load(const std::string& fileName, SerializeType type, bool logIfFileNotExists,
                                        const DecodeFn& decode) {
    CheckType(type);
    const std::string path = GetPersistentDataPath() + fileName;
    std::lock_guard lock(FileLock(path));

    // Files whose only fault is their checksum: the last resort when nothing else decodes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> suspects;
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string error;
    bool primaryMissing = false;
    // A write that died just after linking the backup leaves both names on one file.
    struct stat primaryStat {};
    // Taken before KeepAside can move the file, because the comparison with the backup needs the
    // identity of what stood here.
    const bool primaryStatted = ::stat(path.c_str(), &primaryStat) == 0;
    if (ReadFile(path, bytes, missing, error)) {
        const SumCheck check = CheckSum(path, bytes);
        if (check.status == SumStatus::Mismatch) {
            engine::Log::ErrorF("[Serializer]: {} does not match its checksum {} (it hashes to {}, the checksum says {})",
                                path, check.sumFile, check.actual,
                                check.expected.empty() ? "nothing readable" : check.expected);
            // Not decoded yet, even if it would work: a backup in good order is preferred. The
            // bytes are copied because the buffer is reused for the backup.
            suspects.emplace_back(path, bytes);
        } else if (decode(bytes, error)) {
            if (check.status == SumStatus::Pending) {
                // The write that made this file died before renaming its checksum: finish it.
                if (::rename(check.sumFile.c_str(), SumPath(path).c_str()) == 0) SyncFolder(path);
            }
            return LoadResult::Loaded;
        } else {
            engine::Log::ErrorF("[Serializer]: {} is unreadable: {}", path, error);
        }
        // Reached after a mismatch or a failed decode. It frees the name so that restore can write
        // there.
        KeepAside(path);
    } else if (missing) {
        primaryMissing = true;
    } else {
        engine::Log::ErrorF("[Serializer]: {}", error);
        KeepAside(path);
    }

    // Whatever is taken now goes back under the real name at once: until then the progress lives
    // only in the backup, which the next two writes would replace.
    const auto restore = [&path](const std::string& from, std::span<const uint8_t> content) {
        // If KeepAside failed, the damaged file is still here, and WriteLocked would copy it over
        // the good backup. With the name free, PlanBackup finds nothing and the backup stays as it
        // is.
        if (::access(path.c_str(), F_OK) == 0) {
            engine::Log::ErrorF("[Serializer]: {} is still in the way; {} is not written back", path, from);
        } else if (WriteLocked(path, content)) {
            engine::Log::InfoF("[Serializer]: Wrote {} back as {}", from, path);
        }
    };

    const std::string backup = BackupPath(path);
    if (ReadFile(backup, bytes, missing, error)) {
        const SumCheck check = CheckSum(backup, bytes);
        struct stat backupStat {};
        // Same device and inode means these are the bytes just rejected, so they do not count as
        // an independent copy, even if the backup's own checksum would accept them.
        if (primaryStatted && ::stat(backup.c_str(), &backupStat) == 0 && backupStat.st_dev == primaryStat.st_dev &&
            backupStat.st_ino == primaryStat.st_ino) {
            engine::Log::ErrorF("[Serializer]: The backup {} is the same file as {}", backup, path);
            suspects.emplace_back(backup, bytes);
        } else if (check.status == SumStatus::Mismatch) {
            engine::Log::ErrorF("[Serializer]: The backup {} does not match its checksum {}", backup, check.sumFile);
            suspects.emplace_back(backup, bytes);
        } else if (decode(bytes, error)) {
            if (primaryMissing)
                engine::Log::WarningF("[Serializer]: {} is missing; loaded the backup {}", path, backup);
            else
                engine::Log::WarningF("[Serializer]: Loaded the backup {}", backup);
            restore(backup, bytes);
            return LoadResult::Loaded;
        } else {
            engine::Log::ErrorF("[Serializer]: The backup {} is unreadable too: {}", backup, error);
        }
    } else if (!missing) {
        engine::Log::ErrorF("[Serializer]: {}", error);
    } else if (primaryMissing) {
        // Missing is returned only when neither file exists. A damaged file without a backup goes
        // on to the suspects instead.
        if (logIfFileNotExists) engine::Log::WarningF("[Serializer]: File {} does not exist.", path);
        return LoadResult::Missing;
    }

    // The primary file was added first, so it is tried before the backup. Restoring computes a
    // fresh checksum, so the next load accepts the file without this detour.
    for (const auto& [from, content] : suspects) {
        if (!decode(content, error)) continue;
        engine::Log::ErrorF("[Serializer]: Nothing else decodes: loaded {} although it does not match its checksum", from);
        restore(from, content);
        return LoadResult::Loaded;
    }
    // Something was found but nothing could be decoded. SaveController starts a new game on this
    // result, as it does for Missing, but with a warning.
    return LoadResult::Unreadable;
}

}  // namespace Orvanta
