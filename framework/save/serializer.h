#pragma once
// The file service of the save system: the save container and the store's record, each in
// its own file in the persistent data folder.
//
// Writing never leaves a half-written file under the real name: the bytes go to NAME.tmp in
// the same folder, which is flushed to disk and renamed over NAME, and the folder is flushed;
// the file that was there before is kept as NAME.bak. Reading a file that does not decode
// logs the decoder's message, moves the file aside to NAME.unreadable (replacing an older one)
// so that the next write cannot destroy it, and then takes NAME.bak when that decodes.

#include "framework/save/save_codec.h"

#include <cstdint>
#include <functional>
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

    // The record stored in `fileName`, or a new T when the file is missing or unreadable (and
    // no backup decodes). `key` is not used. Only Binary is supported; any other type logs
    // "Serialization type is not found." and is read as Binary.
    template <class T>
    static T Deserialize(const std::string& fileName, SerializeType type = SerializeType::Binary,
                         const std::string& key = {}, bool logIfFileNotExists = false) {
        (void)key;
        T result{};
        Load(fileName, type, logIfFileNotExists,
             [&result](std::span<const uint8_t> bytes, std::string& error) { return Decode(bytes, result, error); });
        return result;
    }

    // Writes `value` to `fileName` as described above. False (with the error logged) when the
    // file could not be written; the previous file is then still in place.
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
    static std::string UnreadablePath(const std::string& path) { return path + ".unreadable"; }

    // Replaces `path` with `bytes` as described above. Logs and returns false on failure.
    static bool WriteFile(const std::string& path, std::span<const uint8_t> bytes);
    // The whole file; false with `missing` set when there is no file, or with `error` set.
    static bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, bool& missing, std::string& error);

    static constexpr size_t MAX_FILE_SIZE = 4u << 20;  // a save of 200 records is about 15 KB

    // Tests: called at named points of a write ("temp-written"); returning true stops the write
    // there as if the process had died.
    static std::function<bool(std::string_view)> crashHook;

private:
    using DecodeFn = std::function<bool(std::span<const uint8_t>, std::string&)>;
    static bool Load(const std::string& fileName, SerializeType type, bool logIfFileNotExists, const DecodeFn& decode);
    static void CheckType(SerializeType type);
};

}  // namespace Orvanta
