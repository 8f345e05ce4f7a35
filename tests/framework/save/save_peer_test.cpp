// The save files against .NET's own reader and writer: a C# program (dotnet/peer.cs) built
// with Mono's mcs uses BinaryFormatter to read what we write and to write what we read.
// Skipped only where mcs is not installed; CI installs it (scripts/install-deps.sh).

#include "test_util.h"

#include "framework/save/save_codec.h"
#include "framework/store/store_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <memory>

#include <array>
#include <cstdio>

namespace {

using namespace Orvanta;

// status holds what pclose returns, a wait status rather than a plain exit code, so the tests here
// only compare it with 0. It stays at -1 if popen fails.
struct Proc {
    int status;
    std::string out;
};

// Runs cmd through the shell and waits for it to end. The added 2>&1 binds to the last command of
// cmd, and out then mixes its error text with its normal output.
Proc Shell(const std::string& cmd) {
    Proc r{-1, {}};
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // The pipe is read to its end before pclose. A child with more output than the pipe can hold
    // would otherwise block or be cut off.
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    r.status = ::pclose(p);
    return r;
}

class SavePeerTest : public savetest::DataFolderTest {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves peerDir empty. SetUp takes that as the sign to skip, and
        // TearDownTestSuite as having nothing to remove.
        if (Shell("command -v mcs && command -v mono").status != 0) return;
        // Its own folder per process: CTest runs these tests in parallel.
        peerDir = std::string(PORTIVO_BINARY_DIR) + "/tests/framework/save/peer-" + std::to_string(::getpid());
        std::filesystem::create_directories(peerDir);
        const std::string src = std::string(PORTIVO_SOURCE_DIR) + "/tests/framework/save/dotnet/";
        // A failed compile is not asserted here. Its output is kept so that SetUp can fail each
        // test with the compiler's own message.
        const Proc build = Shell("mcs -nologo -out:" + peerDir + "/Portivo.exe " + src + "records.cs " + src + "rich_graph.cs " +
                                src + "peer.cs");
        buildLog = build.out;
        built = build.status == 0;
    }
    // StorePeerTest inherits both suite hooks. When the two suites run in one process, the folder
    // is removed after the first and built again for the second.
    static void TearDownTestSuite() {
        if (!peerDir.empty()) std::filesystem::remove_all(peerDir);
    }
    // The base class goes first, so the data folder is prepared even for a test that is then
    // skipped, and TearDown has its normal state to undo.
    void SetUp() override {
        DataFolderTest::SetUp();
        if (peerDir.empty()) GTEST_SKIP() << "mcs or mono is not installed";
        ASSERT_TRUE(built) << buildLog;
    }
    Proc Peer(const std::string& args) { return Shell("mono " + peerDir + "/Portivo.exe " + args); }

    // Printing and parsing again turns the tool's JSON type into nlohmann::json, the type the
    // tests compare with.
    static nlohmann::json Expected(const char* name) {
        return nlohmann::json::parse(savetest::ReadJson(savetest::SourcePath(name)).dump());
    }

    // Static because the peer program is built once per suite, while gtest makes a new fixture
    // object for each test.
    static inline std::string peerDir;
    static inline std::string buildLog;
    static inline bool built = false;
};

TEST_F(SavePeerTest, DotNetReadsOurSave) {
    GlobalSave save = savetest::SaveFromJson(savetest::SourcePath("data/rich_save.json"));
    ASSERT_TRUE(Serializer::Serialize(save, "save"));
    const Proc r = Peer("read " + File("save"));
    // Checked before parsing: the output of a failed peer holds error text, on which parse would
    // throw.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out), Expected("data/rich_save.json"));
}

TEST_F(SavePeerTest, WeReadTheSaveDotNetWrote) {
    // .NET builds its lists one Add at a time: spare capacity (trailing nulls and zero enums)
    // and version counts that our own encoder never writes.
    const Proc r = Peer("write " + File("save"));
    ASSERT_EQ(r.status, 0) << r.out;
    GlobalSave save;
    std::string error;
    ASSERT_TRUE(DecodeGlobalSave(savetest::ReadBytes(File("save")), save, error)) << error;
    EXPECT_EQ(nlohmann::json::parse(SaveJson::FromSave(save).dump()), Expected("data/rich_save.json"));
    ASSERT_TRUE(save.saveObjects);
    // The array is compared only as far as the list goes, so spare slots behind the last record do
    // not matter.
    for (size_t i = 0; i < save.saveObjectsList.size(); ++i) EXPECT_EQ((*save.saveObjects)[i], save.saveObjectsList[i]);

    // And through the save controller, as the game starts.
    SaveController::Initialise(false);
    // Records are looked up by their raw hash. 1099313834 is StringHash of "abc", and the next
    // lookup covers a negative hash.
    EXPECT_EQ(SaveController::GetSaveObject<CurrencySave>(1099313834)->amount, 1500);
    EXPECT_EQ(SaveController::GetSaveObject<BuyingPointSave>(-123456789)->Value(), 250);
}

TEST_F(SavePeerTest, DotNetReadsOurStoreData) {
    StoreSaveData store;
    std::string error;
    ASSERT_TRUE(SaveJson::ToStore(savetest::ReadJson(savetest::SourcePath("data/rich_store.json")), store, error));
    ASSERT_TRUE(Serializer::Serialize(store, "StoreData.dat"));
    const Proc r = Peer("read-store " + File("StoreData.dat"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out), Expected("data/rich_store.json"));
}

TEST_F(SavePeerTest, WeReadTheStoreDataDotNetWrote) {
    const Proc r = Peer("write-store " + File("StoreData.dat"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto store = Serializer::Deserialize<StoreSaveData>("StoreData.dat");
    EXPECT_EQ(nlohmann::json::parse(SaveJson::FromStore(store).dump()), Expected("data/rich_store.json"));
}

// The store as the game runs it: a catalogue of hats and a colour, the controller in a world.
class StorePeerTest : public SavePeerTest {
protected:
    // The smallest concrete product. Its unlocked state is not stored here but asked of the
    // controller by id.
    class Skin : public StoreProduct {
    public:
        bool IsUnlocked() const override { return StoreController::IsProductUnlocked(id); }
        bool CanBeUnlocked() const override { return true; }
    };
    void SetUp() override {
        SavePeerTest::SetUp();
        // A skip or a failed assertion in the base SetUp only returns from that function, so this
        // one has to stop by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        StoreController::ResetForTests();
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        // Ids 1 to 5 are hats and 100 is the colour. 1, 2 and 100 are defaults, which leaves 3, 4
        // and 5 locked until they are bought or loaded.
        for (int id : {1, 2, 3, 4, 5, 100}) {
            auto p = std::make_unique<Skin>();
            p->id = id;
            p->type = id == 100 ? StoreProductType::ColorSkin : StoreProductType::HatSkin;
            p->isDefault = id == 1 || id == 2 || id == 100;
            // The database gets a plain pointer while skins owns the product. The pointer must be
            // taken before the move, which leaves p null.
            database.products.push_back(p.get());
            skins.push_back(std::move(p));
        }
    }
    // Also runs after a skip, when world is null. The world is cleared here because, as the first
    // member declared, it is destroyed last, after the database its store component points to.
    void TearDown() override {
        if (world) world->Clear();
        engine::World::SetCurrent(nullptr);
        StoreController::ResetForTests();
        SavePeerTest::TearDown();
    }
    // Kept apart from SetUp so that a test can place a store file in the data folder before Init
    // runs. The database has to be set before Init.
    void Start() {
        auto* store = engine::GameObject::Create("Store")->AddComponent<StoreController>();
        store->storeDatabase = &database;
        store->Init();
    }
    std::unique_ptr<engine::World> world;
    StoreDatabase database;
    std::vector<std::unique_ptr<Skin>> skins;
};

TEST_F(StorePeerTest, DotNetReadsTheRecordOfAHatBoughtAndWorn) {
    Start();
    ASSERT_TRUE(StoreController::TryToBuyProduct(4));  // written at once
    const Proc r = Peer("read-store " + File(StoreController::SAVE_FILE_NAME));
    ASSERT_EQ(r.status, 0) << r.out;
    // The bought id 4 follows the defaults 1, 2 and 100. Buying the hat also selects it, while the
    // colour stays at 100.
    EXPECT_EQ(nlohmann::json::parse(r.out),
              nlohmann::json::parse(R"({"unlockedProductsIds": [1, 2, 100, 4], "selectedCharacterSkinId": 4,
                                        "selectedEnvironmentSkinId": 100})"));
}

TEST_F(StorePeerTest, TheGameStartsWithTheHatOfARecordDotNetWrote) {
    // The first list is the selection, hat 5 and colour 100; the second is the owned ids in file
    // order.
    const Proc r = Peer("write-store-owning " + File(StoreController::SAVE_FILE_NAME) + " 5,100 1,2,100,5");
    ASSERT_EQ(r.status, 0) << r.out;
    Start();
    EXPECT_EQ(StoreController::SavedData().unlockedProductsIds, (std::vector<int32_t>{1, 2, 100, 5}));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 5);
    EXPECT_EQ(StoreController::GetSelectedProduct(StoreProductType::HatSkin)->id, 5);
    // Hat 3 is in the catalogue but is neither a default nor in the record.
    EXPECT_FALSE(StoreController::IsProductUnlocked(3));
}

}  // namespace
