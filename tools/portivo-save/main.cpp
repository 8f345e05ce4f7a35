// portivo-save: inspect and repair the game's save files.
//
//   portivo-save dump FILE         prints a save (or StoreData.dat) as JSON
//   portivo-save pack JSON FILE    writes a save (or StoreData.dat) from that JSON
//
// The JSON form is described in save_json.h. A file that does not decode, or JSON that cannot
// be encoded, is reported with the reason and a non-zero exit status. `dump` also tells on
// stderr how the file compares with its checksum FILE.sum (missing, matched or MISMATCH; the
// JSON is printed all the same, and the exit status is 3); `pack` writes FILE.sum beside FILE,
// as the game does.

#include "framework/save/save_codec.h"
#include "framework/save/serializer.h"
#include "tools/portivo-save/save_json.h"

#include "engine/core/log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace Orvanta;

const char* USAGE =
    "usage: portivo-save dump FILE\n"
    "       portivo-save pack JSON FILE\n"
    "       portivo-save --help\n"
    "dump prints FILE as JSON and tells whether it matches FILE.sum (exit status 3 when not);\n"
    "pack writes FILE and FILE.sum from JSON in the form dump prints (FILE's folder must exist).\n";

// Misuse: the usage on stderr, exit status 2.
int Usage(const char* problem) {
    std::fprintf(stderr, "portivo-save: %s\n%s", problem, USAGE);
    return 2;
}

int Dump(const std::string& file) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string error;
    if (!Serializer::ReadFile(file, bytes, missing, error)) {
        std::fprintf(stderr, "portivo-save: %s\n", error.c_str());
        return 1;
    }
    // What the game would think of the file, before what it holds.
    const Serializer::SumCheck check = Serializer::CheckSum(file, bytes);
    int status = 0;
    switch (check.status) {
        case Serializer::SumStatus::Missing:
            std::fprintf(stderr, "checksum: missing (no %s)\n", check.sumFile.c_str());
            break;
        case Serializer::SumStatus::Matched:
        case Serializer::SumStatus::Pending:
            std::fprintf(stderr, "checksum: matched (%s)\n", check.sumFile.c_str());
            break;
        case Serializer::SumStatus::Mismatch:
            std::fprintf(stderr, "checksum: MISMATCH: the file hashes to %s, %s says %s\n", check.actual.c_str(),
                         check.sumFile.c_str(), check.expected.empty() ? "nothing readable" : check.expected.c_str());
            status = 3;
            break;
    }
    GlobalSave save;
    std::string saveError;
    if (DecodeGlobalSave(bytes, save, saveError)) {
        std::cout << SaveJson::FromSave(save).dump(2) << "\n";
        return status;
    }
    StoreSaveData store;
    std::string storeError;
    if (DecodeStoreSaveData(bytes, store, storeError)) {
        std::cout << SaveJson::FromStore(store).dump(2) << "\n";
        return status;
    }
    // A store file broken inside reports the store's reason; anything else the save's.
    const bool storeRoot = !storeError.starts_with("root: expected");
    std::fprintf(stderr, "portivo-save: %s: %s\n", file.c_str(), (storeRoot ? storeError : saveError).c_str());
    return 1;
}

int Pack(const std::string& jsonFile, const std::string& file) {
    // A typo in the folder must not leave a save somewhere nobody looks.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "portivo-save: pack: the folder %s does not exist\n", folder.c_str());
        return 2;
    }
    std::ifstream in(jsonFile);
    if (!in) {
        std::fprintf(stderr, "portivo-save: cannot open %s\n", jsonFile.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    SaveJson::Json json = SaveJson::Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        std::fprintf(stderr, "portivo-save: %s is not valid JSON\n", jsonFile.c_str());
        return 1;
    }
    std::string error;
    std::vector<uint8_t> bytes;
    if (SaveJson::IsStoreJson(json)) {
        StoreSaveData store;
        if (!SaveJson::ToStore(json, store, error)) {
            std::fprintf(stderr, "portivo-save: %s: %s\n", jsonFile.c_str(), error.c_str());
            return 1;
        }
        bytes = EncodeStoreSaveData(store);
    } else {
        GlobalSave save;
        if (!SaveJson::ToSave(json, save, error)) {
            std::fprintf(stderr, "portivo-save: %s: %s\n", jsonFile.c_str(), error.c_str());
            return 1;
        }
        bytes = EncodeGlobalSave(save);
    }
    return Serializer::WriteFile(file, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (command == "dump") return argc == 3 ? Dump(argv[2]) : Usage("dump takes one FILE");
    if (command == "pack") return argc == 4 ? Pack(argv[2], argv[3]) : Usage("pack takes JSON and FILE");
    return Usage(command.empty() ? "no command given" : ("unknown command \"" + command + "\"").c_str());
}
