#pragma once
// The file service of the save system: the save container and the store's record, each in its own
// file in the persistent data folder. Safe to call from any thread; calls on the same file are
// serialised.
//
// Files beside NAME: NAME.sum holds the SHA-256 of NAME in `sha256sum` form, NAME.bak and
// NAME.bak.sum are the file that was replaced by the last write and its checksum, NAME.tmp and
// NAME.sum.tmp are a write in progress, NAME.unreadable.YYYYMMDD-HHMMSS (UTC) are the last damaged
// files, kept aside so that no write destroys them.
//
// A write never leaves NAME in a state that fails to load: the new file and its checksum are
// flushed to their temporary names first, the current pair becomes the backup, then NAME.tmp is
// renamed over NAME and NAME.sum.tmp over NAME.sum, the folder flushed between those steps. On
// load, NAME is accepted when it matches NAME.sum, or NAME.sum.tmp (the write died between the two
// renames, and the rename is completed), or when it has no checksum at all (written by another
// program); otherwise, and when it does not decode, it is kept aside and NAME.bak is taken, checked
// against its own checksum. A backup that is taken, also when NAME was missing, is written back as
// NAME at once, so that the progress it holds is on disk under the real name before anything else
// can happen. Only when nothing else decodes is a file that fails its checksum loaded, with an
// error: a damaged value beats losing everything.

#include "framework/save/save_codec.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

enum class SerializeType { Binary = 0, Xml = 1 };

class Serializer {
public:
    // The platform's persistent data folder, ending with "/".
    static std::string GetPersistentDataPath();

    // The record stored in `fileName`, or a new T when the file is missing or unreadable (and no
    // backup decodes). `key` is not used. Only Binary is supported; any other type logs
    // "Serialization type is not found." and is read as Binary.
    // What a load found.
    enum class LoadResult {
        Loaded,      // the file or its backup decoded
        Missing,     // no file and no backup: a new game
        Unreadable,  // nothing decoded; the damaged files are kept aside
    };
    template <class T>
    static T Deserialize(const std::string& fileName, SerializeType type = SerializeType::Binary,
                         const std::string& key = {}, bool logIfFileNotExists = false, LoadResult* outcome = nullptr) {
        (void)key;
        T result{};
        const LoadResult r = Load(fileName, type, logIfFileNotExists, [&result](std::span<const uint8_t> bytes, std::string& error) {
            return Decode(bytes, result, error);
        });
        if (outcome) *outcome = r;
        return result;
    }

    // Writes `value` to `fileName` as described above. False (with the error logged) when the file
    // could not be written; the previous file is then still in place.
    template <class T>
    static bool Serialize(const T& value, const std::string& fileName, SerializeType type = SerializeType::Binary,
                          const std::string& key = {}) {
        (void)key;
        CheckType(type);
        const std::vector<uint8_t> bytes = Encode(value);
        return WriteFile(GetPersistentDataPath() + fileName, bytes);
    }

    // Companion files beside `path`.
    static std::string TempPath(const std::string& path) { return path + ".tmp"; }
    static std::string BackupPath(const std::string& path) { return path + ".bak"; }
    static std::string SumPath(const std::string& path) { return path + ".sum"; }
    // Damaged files kept aside are named this followed by "." and their time.
    static std::string UnreadablePath(const std::string& path) { return path + ".unreadable"; }
    // The next free name for a damaged file kept aside at `when`.
    static std::string UnreadablePath(const std::string& path, std::time_t when);
    // The damaged files kept aside for `path`, oldest first.
    static std::vector<std::string> UnreadableFiles(const std::string& path);
    static constexpr size_t KEPT_UNREADABLE = 5;

    // Replaces `path` with `bytes` as described above. Logs and returns false on failure; the
    // previous file is then still in place and loads.
    static bool WriteFile(const std::string& path, std::span<const uint8_t> bytes);
    // The usual reasons a write fails, in the words LastWriteProblem gives (other causes come
    // as the system's own message).
    struct WriteProblem {
        static constexpr const char* DISK_READ_ONLY = "the disk is read-only";
        static constexpr const char* FOLDER_READ_ONLY = "the data folder is read-only";
        static constexpr const char* DISK_FULL = "the disk is full";
        static constexpr const char* NOT_A_FOLDER = "the data folder is a file";
        static constexpr const char* FOLDER_MISSING = "the data folder is missing";
        static constexpr const char* WRITE_FAILED = "the file could not be written";
    };
    // Why the newest write of `path` failed, in words for the player ("the data folder is
    // read-only"); empty when it did not fail or was never tried.
    static std::string LastWriteProblem(const std::string& path);
    // Whether files can be created in `folder` (made when missing); `problem` says why not.
    static bool CanWriteIn(const std::string& folder, std::string& problem);
    // The whole file; false with `missing` set when there is no file, or with `error` set.
    static bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, bool& missing, std::string& error);

    // How `bytes`, the content of `path`, compares with its checksum file.
    enum class SumStatus {
        Missing,   // no NAME.sum: not checked
        Matched,   // NAME.sum holds its hash
        Pending,   // NAME.sum.tmp holds it: a write died before renaming the checksum
        Mismatch,  // NAME.sum holds another hash, or is not a checksum line
    };
    struct SumCheck {
        SumStatus status = SumStatus::Missing;
        std::string sumFile;   // the checksum file compared with
        std::string expected;  // the hash it holds, "" when it holds none
        std::string actual;    // the hash of `bytes`
    };
    static SumCheck CheckSum(const std::string& path, std::span<const uint8_t> bytes);
    // The checksum file's content for `bytes` stored as `path`: "<hex>  <file name>\n".
    static std::string SumLine(const std::string& path, std::span<const uint8_t> bytes);
    // The hash held by a checksum file: 64 hex digits, optionally followed by white space and a
    // name. Nothing when the text is anything else.
    static std::optional<std::string> ParseSumFile(std::span<const uint8_t> text);

    static constexpr size_t MAX_FILE_SIZE = 4u << 20;  // a save of 200 records is about 15 KB

    // Tests: called at the named points of a write, in this order (see CRASH_POINTS); returning
    // true stops the write there as if the process had died.
    static std::function<bool(std::string_view)> crashHook;
    static constexpr std::string_view CRASH_POINTS[] = {"temp-written", "sum-temp-written", "backup-sum-temp-written",
                                                        "backup-kept",  "backup-sum-kept",  "renamed"};

private:
    using DecodeFn = std::function<bool(std::span<const uint8_t>, std::string&)>;
    static LoadResult Load(const std::string& fileName, SerializeType type, bool logIfFileNotExists, const DecodeFn& decode);
    static void CheckType(SerializeType type);
};

}  // namespace Orvanta
