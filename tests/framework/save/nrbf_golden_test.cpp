// Byte fidelity: for the same object graphs, our encoder writes exactly the bytes .NET's
// BinaryFormatter wrote into golden/ (see golden/make_golden.cs), and reads them back.

#include "test_util.h"

#include "framework/save/save_codec.h"

namespace {

using namespace Orvanta;
using savetest::ReadBytes;
using savetest::SourcePath;

GlobalSave EmptyFlushed() {
    GlobalSave g;
    g.Init();
    g.Flush();
    return g;
}

TEST(NrbfGolden, SaveGraphsMatchDotNetByteForByte) {
    struct Case {
        const char* golden;
        GlobalSave save;
    };
    Case cases[] = {
        {"golden/rich_save.bin", savetest::SaveFromJson(SourcePath("data/rich_save.json"))},
        {"golden/empty_save.bin", EmptyFlushed()},
        {"golden/absent_array_save.bin", GlobalSave{}},
    };
    for (auto& c : cases) {
        const auto expected = ReadBytes(SourcePath(c.golden));
        ASSERT_FALSE(expected.empty()) << c.golden;
        EXPECT_EQ(EncodeGlobalSave(c.save), expected) << c.golden;

        // Decoding and encoding again gives the same bytes.
        GlobalSave decoded;
        std::string error;
        ASSERT_TRUE(DecodeGlobalSave(expected, decoded, error)) << c.golden << ": " << error;
        EXPECT_EQ(EncodeGlobalSave(decoded), expected) << c.golden;
    }
}

TEST(NrbfGolden, StoreGraphsMatchDotNetByteForByte) {
    StoreSaveData rich;
    std::string error;
    ASSERT_TRUE(SaveJson::ToStore(savetest::ReadJson(SourcePath("data/rich_store.json")), rich, error)) << error;
    struct Case {
        const char* golden;
        StoreSaveData store;
    };
    const Case cases[] = {{"golden/rich_store.bin", rich}, {"golden/empty_store.bin", StoreSaveData{}}};
    for (const auto& c : cases) {
        const auto expected = ReadBytes(SourcePath(c.golden));
        EXPECT_EQ(EncodeStoreSaveData(c.store), expected) << c.golden;
        StoreSaveData decoded;
        ASSERT_TRUE(DecodeStoreSaveData(expected, decoded, error)) << error;
        EXPECT_EQ(decoded.unlockedProductsIds, c.store.unlockedProductsIds);
        EXPECT_EQ(decoded.selectedCharacterSkinId, c.store.selectedCharacterSkinId);
        EXPECT_EQ(decoded.selectedEnvironmentSkinId, c.store.selectedEnvironmentSkinId);
    }
}

TEST(NrbfGolden, DecodedValuesMatchTheJsonForm) {
    GlobalSave decoded;
    std::string error;
    ASSERT_TRUE(DecodeGlobalSave(ReadBytes(SourcePath("golden/rich_save.bin")), decoded, error)) << error;
    const nlohmann::json expected = nlohmann::json::parse(savetest::ReadJson(SourcePath("data/rich_save.json")).dump());
    const nlohmann::json actual = nlohmann::json::parse(SaveJson::FromSave(decoded).dump());
    EXPECT_EQ(actual, expected);
}

TEST(NrbfGolden, EmptyArraysAreOneSharedObject) {
    // Two empty piles and an empty container list: .NET shares one empty array per element
    // type, so each later use is a reference to it and the file does not grow per pile.
    GlobalSave one, two;
    for (GlobalSave* g : {&one, &two}) {
        g->GetSaveObject<ResourcePileSave>(1);
        if (g == &two) g->GetSaveObject<ResourcePileSave>(2);
        g->Flush();
    }
    const size_t a = EncodeGlobalSave(one).size();
    const size_t b = EncodeGlobalSave(two).size();
    // The second pile costs a container (ClassWithId + members), a pile (ClassWithId + two
    // references), a list (ClassWithId + reference + counts) and one more array slot.
    EXPECT_EQ(b - a, (1 + 8 + 4 + 5) + (1 + 8 + 5 + 5) + (1 + 8 + 5 + 4 + 4) + 5 * 2);
}

}  // namespace
