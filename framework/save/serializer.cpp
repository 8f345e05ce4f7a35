#include "framework/save/serializer.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvanta {
namespace {

std::string Errno(const char* what, const std::string& path) {
    return fmt::format("{} {}: {}", what, path, std::strerror(errno));
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno("cannot create", path);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = Errno("cannot write", path);
    if (ok && ::fsync(fd) != 0) {
        error = Errno("cannot flush", path);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = Errno("cannot close", path);
        ok = false;
    }
    return ok;
}

void SyncFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// NAME.bak := the current NAME, replaced in one step so a backup is always whole.
bool KeepBackup(const std::string& path, std::string& error) {
    const std::string backup = Serializer::BackupPath(path);
    const std::string staging = backup + ".tmp";
    ::unlink(staging.c_str());
    if (::link(path.c_str(), staging.c_str()) != 0) {
        // No hard links on this file system: copy instead.
        std::vector<uint8_t> bytes;
        bool missing = false;
        if (!Serializer::ReadFile(path, bytes, missing, error)) return missing;
        if (!WriteDurable(staging, bytes, error)) return false;
    }
    if (::rename(staging.c_str(), backup.c_str()) != 0) {
        error = Errno("cannot rename", staging);
        ::unlink(staging.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::function<bool(std::string_view)> Serializer::crashHook;

std::string Serializer::GetPersistentDataPath() {
    std::string path = engine::Application::persistentDataPath();
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

void Serializer::CheckType(SerializeType type) {
    if (type != SerializeType::Binary) engine::Log::Error("Serialization type is not found.");
}

bool Serializer::ReadFile(const std::string& path, std::vector<uint8_t>& bytes, bool& missing, std::string& error) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        error = Errno("cannot open", path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fmt::format("{} is not a regular file", path);
        ::close(fd);
        return false;
    }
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
    if (done != bytes.size()) {
        error = fmt::format("cannot read {}", path);
        return false;
    }
    return true;
}

bool Serializer::WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && !engine::Application::EnsureDirectory(path.substr(0, slash + 1))) return false;

    std::string error;
    const std::string temp = TempPath(path);
    if (!WriteDurable(temp, bytes, error)) {
        engine::Log::ErrorF("[Serializer]: {}", error);
        ::unlink(temp.c_str());
        return false;
    }
    if (crashHook && crashHook("temp-written")) return false;

    if (::access(path.c_str(), F_OK) == 0 && !KeepBackup(path, error)) {
        // The new file still goes in; only the safety copy is missing.
        engine::Log::WarningF("[Serializer]: No backup of {}: {}", path, error);
    }
    if (crashHook && crashHook("backup-kept")) return false;

    if (::rename(temp.c_str(), path.c_str()) != 0) {
        engine::Log::ErrorF("[Serializer]: {}", Errno("cannot rename", temp));
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

bool Serializer::Load(const std::string& fileName, SerializeType type, bool logIfFileNotExists, const DecodeFn& decode) {
    CheckType(type);
    const std::string path = GetPersistentDataPath() + fileName;
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string error;
    if (ReadFile(path, bytes, missing, error)) {
        if (decode(bytes, error)) return true;
        engine::Log::ErrorF("[Serializer]: {} is unreadable: {}", path, error);
    } else if (missing) {
        if (logIfFileNotExists) engine::Log::WarningF("[Serializer]: File {} does not exist.", path);
        return false;
    } else {
        engine::Log::ErrorF("[Serializer]: {}", error);
    }

    // Out of the way of the next write, which would otherwise destroy it.
    const std::string aside = UnreadablePath(path);
    std::error_code ec;
    std::filesystem::remove_all(aside, ec);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        SyncFolder(path);
        engine::Log::WarningF("[Serializer]: The unreadable file is kept as {}", aside);
    } else {
        engine::Log::ErrorF("[Serializer]: {}", Errno("cannot keep aside", path));
    }

    const std::string backup = BackupPath(path);
    if (!ReadFile(backup, bytes, missing, error)) return false;
    if (!decode(bytes, error)) {
        engine::Log::ErrorF("[Serializer]: The backup {} is unreadable too: {}", backup, error);
        return false;
    }
    engine::Log::WarningF("[Serializer]: Loaded the backup {}", backup);
    return true;
}

}  // namespace Orvanta
