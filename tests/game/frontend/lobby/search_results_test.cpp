// The search-result rows: connection bars, the pip gauge, the texts, the
// highlight, the close byte, and rows whose elements or host are missing.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/lobby/search_results.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_text.h"
#include "game/render/materials/texture_sets.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;

class SearchRowTest : public ScreensTest {
protected:
    SearchRowTest() {
        elements.Invokes([this](GuestAddress, uint32_t sprite, GuestAddress, GuestAddress, float) {
            sprites.push_back(sprite);
            return noElements ? GuestAddress{0} : Alloc(0x1A0);
        });
        icons.Invokes([this](GuestAddress, int32_t code, GuestAddress, GuestAddress) {
            iconCodes.push_back(code);
            return noElements ? GuestAddress{0} : Alloc(0x1A0);
        });
        texts.Invokes([this](GuestPtr<text::TextSprite>, GuestAddress t, float, float, float, float, uint32_t) {
            shown.push_back(GuestString(t));
        });
        lookup.Invokes([this](uint32_t id, int32_t) { return id == 0x0F00000F + 2 ? contextText : GuestAddress{0}; });
        std::memcpy(HostPtr(0x8200E2C0), "%d", 3);
        list = Alloc(0x1A0);
        GuestPtr<SearchResultList>(list)->textures = 0x82AB0000;
    }
    // A session record with a host entry named "HOST".
    GuestAddress Record(uint32_t latency, int32_t pips, bool host = true) {
        GuestAddress r = Alloc(sizeof(online::SessionRecord));
        GuestPtr<online::SessionRecord> s(r);
        s->roundTrip = static_cast<int32_t>(latency);
        s->property2 = pips;
        s->context0 = 2;
        s->locale = 33;
        s->rating = 4321;
        if (host) {
            GuestAddress e = Alloc(sizeof(online::PeerEntry));
            std::memcpy(HostPtr(e + offsetof(online::PeerEntry, name)), "HOST", 5);
            s->host = e;
        }
        return r;
    }
    GuestAddress StartedRow(GuestAddress record) {
        GuestAddress row = SpawnSearchResultRow(list, record);
        StartSearchResultRow(row);
        return row;
    }

    GuestAddress list = 0;
    GuestAddress contextText = PlaceString("Ranked");
    bool noElements = false;
    std::vector<uint32_t> sprites;
    std::vector<int32_t> iconCodes;
    std::vector<std::string> shown;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t, GuestAddress, GuestAddress, float)> elements{&SpawnSpriteElement};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress)> icons{&SpawnCodeIconElement};
    FakeRoutine<void(GuestPtr<text::TextSprite>, GuestAddress, float, float, float, float, uint32_t)> texts{
        &text::CreateTextSprite};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup{&text::LookupText};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> printAt{&render::DebugPrintAtCounted};
};

TEST_F(SearchRowTest, LatencyGivesBars) {
    struct Case {
        uint32_t ms, bars;
    };
    for (Case c : {Case{0, 0}, Case{1, 5}, Case{70, 5}, Case{71, 4}, Case{100, 4}, Case{101, 3}, Case{200, 3},
                   Case{201, 2}, Case{250, 2}, Case{251, 1}, Case{0x80000000, 1}, Case{0xFFFFFFFF, 1}})
        EXPECT_EQ(LatencyBars(c.ms), c.bars) << c.ms;
    sprites.clear();
    StartedRow(Record(101, 0));
    EXPECT_EQ(sprites[2], 25u) << "the bars element is sprite 22 + 3";
}

TEST_F(SearchRowTest, PipsFillWhileTheCountIsAboveThePipNumber) {
    struct Case {
        int32_t count;
        std::vector<uint32_t> pips;
    };
    for (const Case& c : {Case{0, {29, 29, 29}}, Case{2, {30, 30, 29}}, Case{3, {30, 30, 30}}, Case{7, {30, 30, 30}},
                          Case{-1, {29, 29, 29}}}) {
        sprites.clear();
        GuestAddress row = StartedRow(Record(50, c.count));
        ASSERT_EQ(sprites.size(), 7u);  // frame, highlight, bars, gauge base, three pips
        EXPECT_EQ(sprites[3], 28u);
        EXPECT_EQ(std::vector<uint32_t>(sprites.begin() + 4, sprites.end()), c.pips) << c.count;
        EXPECT_NE(GuestPtr<SearchResultRow>(row)->gauge, 0u);
    }
    EXPECT_EQ(iconCodes.back(), 33) << "the host's locale";
}

TEST_F(SearchRowTest, TheRowShowsItsTextsAndFollowsItsHighlight) {
    GuestAddress row = StartedRow(Record(50, 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"Ranked", "HOST", "4321"}));
    GuestPtr<SearchResultRow> r(row);
    const GuestAddress highlight = r->highlightElement;
    SetRowHighlight(row, 1);
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>(row);
    UpdateSearchResultRow(row);
    EXPECT_EQ(Load8(highlight + 112 + 76), 1u);
    EXPECT_EQ(printAt.callCount(), 1u) << "the rating's label";
    SetRowHighlight(row, 0);
    r->y = 275.0f;
    UpdateSearchResultRow(row);
    EXPECT_EQ(Load8(highlight + 112 + 76), 0u);
    EXPECT_FLOAT_EQ(LoadFloat(highlight + 112 + 4), 275.0f) << "the elements follow the row";
    r->close = 1;
    SetRowHighlight(row, 1);
    UpdateSearchResultRow(row);
    framework::Scheduler()->current = root_;
    EXPECT_EQ(GuestPtr<framework::TaskNode>(row)->command, framework::kTaskCommandEnd);
    EXPECT_EQ(Load8(highlight + 112 + 76), 0u) << "a closing row does not redraw its highlight";
    EXPECT_EQ(printAt.callCount(), 2u) << "nor its label";
    EndSearchResultRow(row);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(r->texts[i], 0u);
}

TEST_F(SearchRowTest, MissingElementsAndAMissingHostAreSkipped) {
    noElements = true;
    GuestAddress row = StartedRow(Record(50, 2, false));
    GuestPtr<SearchResultRow> r(row);
    EXPECT_EQ(r->name, 0u);
    EXPECT_EQ(shown, (std::vector<std::string>{"Ranked", "4321"})) << "no name to show";
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>(row);
    UpdateSearchResultRow(row);
    framework::Scheduler()->current = root_;
    EXPECT_EQ(r->frame, 0u);
    ExhaustPool();
    EXPECT_EQ(SpawnSearchResultRow(list, Record(50, 2)), 0u);
}

class SearchListTest : public SearchRowTest {
protected:
    SearchListTest() {
        arrows.Invokes([](GuestAddress node, GuestAddress, GuestAddress, int32_t) { return node; });
        visible.Invokes([this](GuestAddress arrow, uint32_t v) { shownArrows[arrow] = v; });
        second.Invokes([this](GuestPtr<SpriteGroup> arrow) { shownArrows[arrow.Address()] = 2; });
        first.Invokes([this](GuestPtr<SpriteGroup> arrow) { shownArrows[arrow.Address()] = 1; });
        *OperationResult() = 0;
        Store8(0x825B3AA8, 0);
    }
    // A list over `n` records, started.
    GuestAddress NewList(uint32_t n) {
        GuestAddress vector = Alloc(12);
        GuestAddress entries = Alloc(4 * (n + 1));
        for (uint32_t i = 0; i < n; ++i) {
            GuestAddress r = Record(50, 1);
            GuestPtr<online::PeerEntry>(GuestPtr<online::SessionRecord>(r)->host)->xuid = 0x7000 + i;
            Store32(entries + 4 * i, r);
        }
        Store32(vector, entries);
        Store32(vector + 4, entries + 4 * n);
        Store32(vector + 8, entries + 4 * n);
        GuestAddress node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        CreateSearchResultList(node, 1, 0x82AC0000, vector, 4096);
        EXPECT_NE(Load32(node + 80), entries) << "a copy of the vector";
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(node);
        StartSearchResultList(node);
        framework::Scheduler()->current = root_;
        return node;
    }
    void Frame(GuestAddress list, uint32_t buttons, uint32_t directions) {
        Store32(0x825B334C + 136, buttons);
        Store32(0x825B334C + 136 + 8, directions);
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(list);
        UpdateSearchResultList(list);
        framework::Scheduler()->current = root_;
    }
    GuestPtr<SearchResultList> L(GuestAddress list) { return GuestPtr<SearchResultList>(list); }

    std::map<GuestAddress, uint32_t> shownArrows;  // 0 hidden, 1 first picture, 2 second
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, GuestAddress, int32_t)> arrows{&CreateArrowPair};
    FakeRoutine<void(GuestAddress, uint32_t)> visible{&SetIconPairVisible};
    FakeRoutine<void(GuestPtr<SpriteGroup>)> second{&ShowSecondPicture};
    FakeRoutine<void(GuestPtr<SpriteGroup>)> first{&ShowFirstPicture};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> load{&render::LoadTextureSet};
    FakeRoutine<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)> header{&DrawScreenHeaderAndPrompts};
    FakeRoutine<uint32_t(GuestAddress, uint32_t, GuestAddress)> card{&online::ShowGamerCardForPlayer};
};

TEST_F(SearchListTest, FiveOrFewerEntriesShowNoArrowsAndLayTheRowsOut) {
    GuestAddress list = NewList(3);
    ASSERT_EQ(load.callCount(), 1u);
    EXPECT_EQ(std::get<1>(load.calls()[0]), 4096u) << "bounded by the data's byte count";
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(L(list)->rows[i], 0u);
        EXPECT_FLOAT_EQ(float(GuestPtr<SearchResultRow>(L(list)->rows[i])->y), 190.0f + 85.0f * float(i));
    }
    EXPECT_EQ(L(list)->rows[3], 0u);
    EXPECT_EQ(GuestPtr<SearchResultRow>(L(list)->rows[0])->highlight, 1);
    for (int f = 0; f < 40; ++f) Frame(list, 0, 0);
    EXPECT_EQ(L(list)->blink, 0u);
    EXPECT_EQ(shownArrows[L(list)->upArrow], 0u);
    EXPECT_EQ(shownArrows[L(list)->downArrow], 0u);
    EXPECT_EQ(std::get<1>(header.calls()[0]), 5);
}

TEST_F(SearchListTest, SixEntriesScrollTheWindowAndTheArrowsFollow) {
    GuestAddress list = NewList(6);
    Frame(list, 0, 0);
    EXPECT_EQ(shownArrows[L(list)->upArrow], 0u) << "at the top";
    EXPECT_NE(shownArrows[L(list)->downArrow], 0u) << "more below";
    const GuestAddress firstRow = L(list)->rows[0];
    for (int i = 0; i < 5; ++i) Frame(list, 0, 0x1000);
    EXPECT_EQ(L(list)->selected, 5);
    EXPECT_EQ(L(list)->cursor, 4);
    EXPECT_EQ(GuestPtr<SearchResultRow>(firstRow)->close, 1) << "the row that left closes";
    EXPECT_EQ(GuestPtr<SearchResultRow>(L(list)->rows[4])->highlight, 1);
    Frame(list, 0, 0);
    EXPECT_NE(shownArrows[L(list)->upArrow], 0u);
    EXPECT_EQ(shownArrows[L(list)->downArrow], 0u) << "at the bottom";
    Frame(list, 0, 0x1000);
    EXPECT_EQ(L(list)->selected, 5) << "down at the last entry does nothing";
    for (int i = 0; i < 5; ++i) Frame(list, 0, 0x2000);
    EXPECT_EQ(L(list)->selected, 0);
    EXPECT_EQ(L(list)->cursor, 0);
    Frame(list, 0, 0x2000);
    EXPECT_EQ(L(list)->selected, 0) << "up at entry 0 does nothing";
}

TEST_F(SearchListTest, ButtonsChooseSearchCancelAndShowTheSelectedHostsCard) {
    GuestAddress list = NewList(6);
    for (int i = 0; i < 5; ++i) Frame(list, 0, 0x1000);
    Frame(list, 0x100, 0);
    ASSERT_EQ(card.callCount(), 1u);
    EXPECT_EQ(Load64(std::get<2>(card.calls()[0])), 0x7005u) << "the selected entry, not the slot";
    Frame(list, 0x4000, 0);
    EXPECT_EQ(*OperationResult(), 1);
    EXPECT_EQ(L(list)->result, 2u) << "cancelling only reports";
    Frame(list, 0x240, 0);
    EXPECT_EQ(L(list)->result, 0u) << "0x40 wins over 0x200";
    Frame(list, 0x200, 0x1000);
    EXPECT_EQ(L(list)->result, 0u) << "no longer browsing";
    EndSearchResultList(list);
    EXPECT_EQ(L(list)->textures, 0u);
    DeleteSearchResultList(list, 1);
    EXPECT_EQ(L(list)->entriesBegin, 0u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(list)->state, framework::kTaskStateFinish);
}

TEST_F(SearchListTest, AnEmptyListMovesNothingAndShowsNoCard) {
    GuestAddress list = NewList(0);
    EXPECT_EQ(L(list)->entriesBegin, 0u);
    Frame(list, 0x100, 0x1000);
    Frame(list, 0, 0x2000);
    EXPECT_EQ(L(list)->selected, 0);
    EXPECT_EQ(card.callCount(), 0u);
    GuestAddress single = NewList(1);
    GuestPtr<online::SessionRecord>(Load32(L(single)->entriesBegin))->host = 0;
    Frame(single, 0x100, 0);
    EXPECT_EQ(card.callCount(), 0u) << "no host entry";
}

}  // namespace
}  // namespace game::frontend::lobby_testing
