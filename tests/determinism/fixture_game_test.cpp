// The fixture game's writer: the image it writes is one the runtime's reader
// takes, at the game's base with the values where they were put; the main
// archive holds the inner archives in the layout the archive reader reads;
// and a data set that contradicts itself (a value, member or file given twice,
// a value outside the image) is refused with the reason instead of written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/platform/files/file_read_data.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "zuk/xex.h"

namespace {

using fixture::Bytes;
using fixture::FixtureGame;

uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(FixtureGameWriter, TheImageIsOneTheRuntimeReadsWithTheValuesWhereTheyWerePut) {
    FixtureGame game;
    game.Put32(0x82000010, 0x11223344);
    game.PutFloat(0x82000020, 1.0f);
    game.PutText(0x82000030, "d%02d");
    const uint32_t placed = game.Place(Bytes{1, 2, 3}, 64);
    EXPECT_GE(placed, fixture::kOwnStretchBase);
    EXPECT_EQ(placed % 64, 0u);
    ASSERT_TRUE(game.fault().empty()) << game.fault();

    const Bytes file = game.ImageFile();
    const zuk::xex::ParseResult parsed = zuk::xex::ParseHeader(file.data(), file.size());
    ASSERT_TRUE(parsed.header) << parsed.error;
    const zuk::xex::ImageHeader& h = *parsed.header;
    EXPECT_EQ(h.image_base.value_or(0), fixture::kImageBase);
    EXPECT_EQ(h.entry_point, fixture::kEntryPoint);
    // The payload runs to the highest value put: the placed bytes.
    EXPECT_EQ(h.image_size, placed + 3 - fixture::kImageBase);
    const uint8_t* payload = file.data() + h.data_offset;
    auto be32 = [&](uint32_t address) {
        const uint8_t* p = payload + (address - fixture::kImageBase);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    EXPECT_EQ(be32(0x82000010), 0x11223344u);
    EXPECT_EQ(be32(0x82000020), 0x3F800000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload + 0x30)), "d%02d");
    EXPECT_EQ(payload[placed - fixture::kImageBase + 2], 3);
}

TEST(FixtureGameWriter, TheMainArchiveHoldsTheInnerArchivesAndTheMountTableNamesThem) {
    FixtureGame game;
    game.PutMember(5, 2, Bytes(100, 0xAB));
    game.PutMember(7, 0, Bytes(10, 0xCD));
    game.LayOutArchives();
    ASSERT_TRUE(game.fault().empty()) << game.fault();
    const auto main = game.files().find("data/main.arc");
    ASSERT_NE(main, game.files().end());
    const Bytes& a = main->second;
    // Seven inner archives (at least five, here up to the highest given),
    // each a member of the main archive, with the archive magic.
    ASSERT_GE(a.size(), 2048u);
    EXPECT_EQ(Le32(a, 0), 7u);
    EXPECT_EQ(Le32(a, 4), 0x6B6E6C6Fu);
    const uint32_t dataBase = Le32(a, 16);
    // Inner archive 5 (member 4): three members, the third the one given.
    const uint32_t at5 = dataBase + Le32(a, 32 + 16 * 4);
    EXPECT_EQ(Le32(a, at5), 3u);
    const uint32_t inner = at5 + Le32(a, at5 + 16);
    EXPECT_EQ(Le32(a, at5 + 36 + 16 * 2), 100u);
    EXPECT_EQ(a[inner + Le32(a, at5 + 32 + 16 * 2)], 0xAB);
    // The mount table: the main archive by name, then one row per inner
    // archive, then the row that ends it.
    const Bytes& image = game.payload();
    auto be32 = [&](uint32_t address) { return fixture::GetBe32(image, address - fixture::kImageBase); };
    auto text = [&](uint32_t address) {
        return std::string(reinterpret_cast<const char*>(image.data() + (address - fixture::kImageBase)));
    };
    using game::platform::kMountTable;
    EXPECT_EQ(text(be32(game::platform::kRootPathTable)), "data");
    EXPECT_EQ(text(be32(kMountTable + 4)), "main.arc");
    for (uint32_t row = 1; row <= 7; ++row) EXPECT_EQ(be32(kMountTable + 12 * row + 4), 1u) << row;
    EXPECT_EQ(be32(kMountTable + 12 * 8 + 4), 0u);
}

TEST(FixtureGameWriter, ADataSetThatContradictsItselfIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        void (*give)(FixtureGame&);
        const char* reason;
    };
    const Case cases[] = {
        {"a value outside the image", [](FixtureGame& g) { g.Put32(0x81FFFFFE, 1); }, "outside the image"},
        {"a value past the image's end", [](FixtureGame& g) { g.Put32(fixture::kImageEnd - 2, 1); },
         "outside the image"},
        {"a value given twice with other bytes",
         [](FixtureGame& g) {
             g.Put32(0x82000100, 1);
             g.Put16(0x82000102, 2);
         },
         "given twice"},
        {"a member given twice",
         [](FixtureGame& g) {
             g.PutMember(5, 3, Bytes(4, 1));
             g.PutMember(5, 3, Bytes(4, 2));
         },
         "given twice"},
        {"a member of the main archive itself", [](FixtureGame& g) { g.PutMember(0, 1, Bytes(4, 1)); }, "archive 0"},
        {"a file given twice",
         [](FixtureGame& g) {
             g.PutFile("data/x.bin", Bytes(4, 1));
             g.PutFile("data/x.bin", Bytes(4, 1));
         },
         "given twice"},
        {"a file outside the folder", [](FixtureGame& g) { g.PutFile("../x.bin", Bytes(4, 1)); }, "named"},
        {"a full stretch",
         [](FixtureGame& g) { g.Place(Bytes(fixture::kOwnStretchEnd - fixture::kOwnStretchBase + 1)); }, "full"},
    };
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "fixture_game_refused";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        FixtureGame game;
        c.give(game);
        EXPECT_NE(game.fault().find(c.reason), std::string::npos) << game.fault();
        std::string error;
        EXPECT_FALSE(game.Write(folder, &error));
        EXPECT_EQ(error, game.fault());
        EXPECT_FALSE(std::filesystem::exists(folder / "default.xex"));
    }
    // The same value given twice is no contradiction.
    FixtureGame same;
    same.Put32(0x82000100, 7);
    same.Put32(0x82000100, 7);
    EXPECT_TRUE(same.fault().empty()) << same.fault();
}

}  // namespace
