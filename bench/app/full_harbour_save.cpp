// Writes a save of level 1 with everything bought (every pier, every stage of every crew, truck
// and ship) into DIR, for measurements of the game at its fullest (bench/app/window_memory.sh).
#include "bench/game/frame/harbour_fixture.h"

#include "framework/save/save_writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace Orvanta::Portivo;
    if (argc != 2) {
        std::fprintf(stderr, "usage: portivo_full_harbour_save DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    int bought = 0;
    {
        bench::Harbour harbour;
        harbour.OpenEveryPier(0);
        for (BaseUpgrade* u : UpgradesController::ActiveUpgrades()) {
            if (u->GetUpgradeType() == UpgradeType::GameProgress) continue;   // the next harbour stays for sale
            for (int guard = 0; guard < 64 && !u->IsFinished(); ++guard, ++bought) u->UpgradeStage();
        }
        for (int f = 0; f < 600; ++f) harbour.Step();
        Orvanta::SaveController::ForceSave();
        Orvanta::SaveWriter::Instance().Drain();
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        for (const auto& f : std::filesystem::directory_iterator(harbour.dir, ec))
            if (!ec) std::filesystem::copy_file(f.path(), out / f.path().filename(), std::filesystem::copy_options::overwrite_existing, ec);
        if (ec || !std::filesystem::exists(out / Orvanta::SaveController::SAVE_FILE_NAME)) {
            std::fprintf(stderr, "portivo_full_harbour_save: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::printf("%d stages bought; the save is in %s\n", bought, out.c_str());
    return 0;
}
