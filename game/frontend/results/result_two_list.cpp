// The two-list screen of game mode 5: both sides' team charts row by row with
// the links between them, then a cursor over the rows and the tallies.
#include "game/frontend/results/result_two_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/records/records_internal.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_internal.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

using framework::Float4;

constexpr int32_t kRowSound = 25, kSummarySound = 26;

// The entry counts as the screen reads them: never more than a chart holds.
int32_t CountOf(GuestAddress word) {
    return std::clamp(static_cast<int32_t>(Load32(word)), 0, static_cast<int32_t>(kTwoListRows));
}
int32_t CountA() { return CountOf(kTwoListCountAAddress); }
int32_t CountB() { return CountOf(kTwoListCountBAddress); }

GuestPtr<TwoListEntry> ListA() { return GuestPtr<TwoListEntry>(kTwoListAAddress); }
GuestPtr<TwoListEntry> ListB() { return GuestPtr<TwoListEntry>(kTwoListBAddress); }

// Shows or hides the icon of a slot; a slot the pool gave no node is skipped.
void SetIconShown(GuestAddress icons, int32_t slot, uint8_t shown) {
    if (slot < 0 || slot >= static_cast<int32_t>(kTwoListRows)) return;
    const GuestAddress node = Load32(icons + 4 * static_cast<uint32_t>(slot));
    if (node != 0) Store8(node + offsetof(ScreenIconTask, sprite) + offsetof(ScreenIconSprite, display), shown);
}

int32_t VerticalMode() { return static_cast<int32_t>(Load32(kResultTitleWordAddress)) == 1 ? 1 : 0; }

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, records_detail::Language()); }

// The three calls that draw revealed row k.
void DrawRevealedRow(int32_t k) {
    const TwoListEntry& a = ListA()[k];
    CallRegistered<&DrawTeamChartRow>(int32_t{0}, static_cast<int32_t>(a.memberSlot), k, k);
    CallRegistered<&DrawTeamChartRow>(int32_t{1}, static_cast<int32_t>(ListB()[k].memberSlot), k,
                                      static_cast<int32_t>(kTwoListRows) + k);
    CallRegistered<&DrawTwoListLinks>(k, static_cast<int32_t>(a.memberSlot), static_cast<int32_t>(a.opponentSlot));
}

void DrawRevealHeading() {
    const double k = LoadDouble(kTwoListHeadingScaleAddress);
    records_detail::PrintAt(LoadFloat(kResultLeftMarginAddress), LoadFloat(image::kTwoListIconY),
                            image::kTwoListRevealFormat, int32_t{10}, k, k);
}

uint32_t Tally(GuestAddress word) { return std::min<uint32_t>(Load32(word), 999u); }

// A side's heading: the heading text used as a format with the side's text.
void DrawSideSummary(float x, uint32_t sideText, GuestAddress tally, uint32_t colour) {
    GuestStackFrame frame(kTwoListHeadingTextSize + 16);
    const GuestAddress buffer = frame.Take(kTwoListHeadingTextSize, 8);
    crt::sprintf(buffer, kTwoListHeadingTextSize, Text(kTwoListSummaryHeadingText), Text(sideText));
    records_detail::PrintAt(x, LoadFloat(image::kTwoListSummaryHeadingY), image::kSummaryHeadingFormat, int32_t{-1},
                            buffer);
    records_detail::PrintAt(x, LoadFloat(image::kTwoListSummaryTallyY), image::kTwoListTallyFormat, int32_t{-1}, colour,
                            Tally(tally));
}

void DrawSummary(int32_t n) {
    CallRegistered<&render::DrawScreenRectAt>(0.0f, LoadFloat(image::kTwoListNameBoxY),
                                              LoadFloat(kTwoListBandDepthAddress), LoadFloat(kResultScreenWidthAddress),
                                              LoadFloat(image::kTwoListBandHeight), 0x00008040u, 1u);
    uint32_t colour[3] = {kTallyColour, kTallyColour, kTallyColour};  // A, B, shared
    if ((n & 2) != 0) {
        switch (static_cast<int8_t>(Load8(kWinningSideAddress))) {
            case 0:
                colour[0] = kTallyBlinkColour;
                break;
            case 1:
                colour[1] = kTallyBlinkColour;
                break;
            case -1:
                colour[2] = kTallyBlinkColour;
                break;
            default:
                break;
        }
    }
    DrawSideSummary(LoadFloat(kTwoListSummaryAXAddress), kTwoListSideTextA, kTwoListTallyAAddress, colour[0]);
    DrawSideSummary(LoadFloat(kTwoListSummaryBXAddress), kTwoListSideTextB, kTwoListTallyBAddress, colour[1]);
    const float x = LoadFloat(kResultLeftMarginAddress);
    records_detail::PrintAt(x, LoadFloat(image::kTwoListSharedHeadingY), image::kSummaryHeadingFormat, int32_t{-1},
                            Text(kSharedTallyText));
    const double k = LoadDouble(kTwoListSharedScaleAddress);
    records_detail::PrintAt(x, LoadFloat(image::kTwoListSharedValueY), image::kTwoListSharedFormat, int32_t{-1},
                            colour[2], k, k, Tally(kTwoListSharedTallyAddress));
    if (Load32(kTwoListSummarySoundAddress) == 0) {
        CallRegistered<&sound::PlaySoundEffect>(kSummarySound, 0.0f);
        Store32(kTwoListSummarySoundAddress, 1);
    }
}

using result_detail::IconOf;

void SpawnListIcons(GuestPtr<TwoListEntry> list, int32_t count, GuestAddress icons, float x, GuestPtr<Float4> at) {
    const float s = LoadFloat(kCountIconHalfSizeAddress);
    for (int32_t i = 0; i < count; ++i) {
        *at = Float4{x, LoadFloat(image::kTwoListIconY), LoadFloat(kCountIconDepthAddress), 1.0f};
        const GuestAddress node = CallRegistered<&SpawnScreenIconTask>(
            at, 0u, 0u, Load32(kIconTextureSetWordAddress),
            static_cast<uint32_t>(IconOf(list[i].character, list[i].variant)), 2u, 0u, int32_t{7}, s, s, 1.0f);
        Store32(icons + 4 * static_cast<uint32_t>(i), node);
    }
}

}  // namespace

void TwoListScreenStartEntry(GuestPtr<framework::TaskNode>) { StartTwoListScreen(); }
GUEST_ROUTINE_AT(0x821AC860, TwoListScreenStartEntry);

void TwoListScreenUpdateEntry(GuestPtr<framework::TaskNode> task) { UpdateTwoListScreen(task); }
GUEST_ROUTINE_AT(0x821AC868, TwoListScreenUpdateEntry);

void DrawTwoListNameBoxes(int32_t side, int32_t row, int32_t verticalMode) {
    if (side != 0 && side != 1) return;
    const int32_t count = side == 0 ? CountA() : CountB();
    if (row < 0 || row > count - 1) return;
    const TwoListEntry& e = (side == 0 ? ListA() : ListB())[row];
    GuestStackFrame frame(16);
    const GuestAddress at = frame.Take(8, 8);
    StoreFloat(at, LoadFloat(side == 0 ? kTwoListNameBoxAXAddress : kTwoListNameBoxBXAddress));
    StoreFloat(at + 4, LoadFloat(image::kTwoListNameBoxY));
    CallRegistered<&DrawCharacterNameBox>(static_cast<int32_t>(e.character), static_cast<int32_t>(e.variant),
                                          static_cast<int32_t>(e.costume), at, static_cast<uint32_t>(side),
                                          verticalMode);
    const GuestAddress icons = side == 0 ? kTwoListIconsAAddress : kTwoListIconsBAddress;
    if (row >= 1) SetIconShown(icons, row - 1, 0);
    SetIconShown(icons, row, 1);
}
GUEST_ROUTINE_AT(0x821AD1A0, DrawTwoListNameBoxes);

void DrawTwoListLinks(int32_t row, int32_t start, int32_t end) {
    const int32_t a = CountA(), b = CountB();
    // An empty list has no last icon to hide.
    if (row > a - 1 && a > 0) SetIconShown(kTwoListIconsAAddress, a - 1, 0);
    if (row > b - 1 && b > 0) SetIconShown(kTwoListIconsBAddress, b - 1, 0);
    const int32_t m = std::max(a, b);
    if (row < 0 || row > m - 1) return;
    const auto slot = [](int32_t v) { return v >= 0 && v < static_cast<int32_t>(kTeamChartMembers); };
    // Rows past list A's entries have no link of their own.
    if (row < a && end != -1 && slot(start) && slot(end)) {
        uint32_t colour;
        switch (static_cast<int32_t>(ListA()[row].linkKind)) {
            case -1:
                colour = 0x00808080u;
                break;
            case 1:
                colour = 0x80000080u;
                break;
            default:  // 0, and any kind the builder does not make
                colour = 0x80800080u;
                break;
        }
        GuestStackFrame frame(32);
        const GuestPtr<Float4> p(frame.Take(32, 16));
        const double top = LoadFloat(image::kTwoListLinkTop), pitch = LoadFloat(kTwoListLinkPitchAddress);
        const float z = LoadFloat(kTwoListLinkDepthAddress);
        p[0] = Float4{LoadFloat(kTwoListLinkLeftXAddress), static_cast<float>(std::fma(start, pitch, top)), z, 1.0f};
        p[1] = Float4{LoadFloat(image::kTwoListLinkRightX), static_cast<float>(std::fma(end, pitch, top)), z, 1.0f};
        CallRegistered<&render::DrawLineTwoColours>(p, p + 1, colour, colour, 1u);
    }
    const GuestAddress sound = kTwoListLinkSoundsAddress + 4 * static_cast<uint32_t>(row);
    if (Load32(sound) == 0) {
        CallRegistered<&sound::PlaySoundEffect>(kRowSound, 0.0f);
        Store32(sound, 1);
    }
}
GUEST_ROUTINE_AT(0x821AD758, DrawTwoListLinks);

void StartTwoListScreen() {
    std::memset(HostPtr(kTwoListIconsAAddress), 0, 128);
    std::memset(HostPtr(kTwoListLinkSoundsAddress), 0, 128);
    CallRegistered<&BuildTeamResultCharts>();
    const int32_t a = CountA(), b = CountB();
    Store32(kTwoListCursorAddress, static_cast<uint32_t>(std::max(a, b)));
    GuestStackFrame frame(32);
    const GuestPtr<Float4> at(frame.Take(16, 16));
    SpawnListIcons(ListA(), a, kTwoListIconsAAddress, LoadFloat(image::kTwoListIconAX), at);
    SpawnListIcons(ListB(), b, kTwoListIconsBAddress, LoadFloat(image::kTwoListIconBX), at);
    Store8(kTwoListFinishedAddress, 0);
}
GUEST_ROUTINE_AT(0x821AD928, StartTwoListScreen);

void UpdateTwoListScreen(GuestPtr<framework::TaskNode> task) {
    const int32_t n = static_cast<int32_t>(task->word44);
    const int32_t m = std::max(CountA(), CountB());
    const int32_t t = 24 * m + 90;
    int32_t r = std::clamp(static_cast<int32_t>(Load32(kTwoListCursorAddress)), 0, m);
    const int32_t v = VerticalMode();
    CallRegistered<&DrawScreenDimmer>();
    CallRegistered<&DrawResultTitle>(Text(v == 1 ? 0x0700008Du : 0x0700008Cu));
    const double k = LoadDouble(kTwoListHeadingScaleAddress);
    records_detail::PrintAt(LoadFloat(kTwoListHeadingAXAddress), LoadFloat(image::kTwoListHeadingY),
                            image::kTwoListHeadingFormat, int32_t{8}, k, k, Text(kTwoListSideTextA));
    records_detail::PrintAt(LoadFloat(image::kTwoListHeadingBX), LoadFloat(image::kTwoListHeadingY),
                            image::kTwoListHeadingFormat, int32_t{8}, k, k, Text(kTwoListSideTextB));
    if (n < t) DrawRevealHeading();
    if (r >= m) {
        for (int32_t row = 0; row < m && n > 60 + 24 * row; ++row) DrawRevealedRow(row);
    }
    for (int32_t j = 0; j < m; ++j) {
        if (n > 60 + 24 * j && n < 84 + 24 * j) {
            CallRegistered<&DrawTwoListNameBoxes>(int32_t{0}, j, v);
            CallRegistered<&DrawTwoListNameBoxes>(int32_t{1}, j, v);
        }
    }
    if (n > t) {
        const uint32_t pad = static_cast<uint32_t>(CallRegistered<&GetFightersPadWord>(int32_t{2}));
        if ((pad & kStepUpBit) != 0) {
            if (--r < 0) {
                r = 0;
            } else {
                CallRegistered<&sound::PlaySoundEffect>(kRowSound, 0.0f);
            }
        } else if ((pad & kStepDownBit) != 0) {
            if (++r > m) {
                r = m;
            } else {
                CallRegistered<&sound::PlaySoundEffect>(kRowSound, 0.0f);
            }
        }
        Store32(kTwoListCursorAddress, static_cast<uint32_t>(r));
        if (r >= m) {
            DrawSummary(n);
        } else {
            DrawRevealHeading();
            for (int32_t row = 0; row <= r; ++row) DrawRevealedRow(row);
            CallRegistered<&DrawTwoListNameBoxes>(int32_t{0}, r, v);
            CallRegistered<&DrawTwoListNameBoxes>(int32_t{1}, r, v);
        }
        const float bob = static_cast<float>((Load32(kGlobalFrameCounterAddress) >> 3) & 3);
        if (r > 0) {
            records_detail::PrintAt(LoadFloat(kResultLeftMarginAddress), LoadFloat(image::kTwoListUpArrowY) + bob,
                                    image::kTwoListUpArrowFormat, int32_t{-1});
        }
        if (r < m) {
            records_detail::PrintAt(LoadFloat(kResultLeftMarginAddress), LoadFloat(image::kTwoListDownArrowY) - bob,
                                    image::kTwoListDownArrowFormat, int32_t{-1});
        }
        Store8(kTwoListFinishedAddress, 1);
    }
    task->word44 = task->word44 + 1u;
}
GUEST_ROUTINE_AT(0x821ADB18, UpdateTwoListScreen);

// ---- the team charts ---------------------------------------------------------------------

namespace {

int32_t TeamCount(GuestPtr<fight::FighterRecord> f) {
    return std::clamp(static_cast<int32_t>(f->progressTotal), 0, static_cast<int32_t>(kTeamChartMembers));
}

// One side's chart; side 0 also counts its wins, both-fell rows and losses.
int32_t BuildChart(GuestPtr<fight::FighterRecord> own, int32_t opponents, GuestPtr<TwoListEntry> chart, bool tallies) {
    const int32_t n = TeamCount(own);
    int32_t end[kTeamChartMembers] = {};
    for (int32_t k = 0; k < n; ++k) {
        const int32_t e = static_cast<int8_t>(own->teamMembers[k].unplayed);
        // An end past the opposing team is where the team ran out.
        end[k] = e == -1 ? opponents : std::min(e, opponents);
    }
    std::memset(HostPtr(chart.Address()), 0, sizeof(TwoListEntry) * kTwoListRows);
    uint32_t wins = 0, both = 0, losses = 0;
    int32_t rows = 0, m = 0;
    const auto append = [&](int32_t k, int32_t result, int32_t opponent) {
        if (rows >= static_cast<int32_t>(kTwoListRows)) return;
        const fight::TeamMember& member = own->teamMembers[k];
        TwoListEntry& row = chart[rows++];
        row.character = static_cast<int32_t>(member.character);
        row.variant = static_cast<int32_t>(member.entry);
        row.costume = static_cast<int32_t>(member.item);
        row.linkKind = result;
        row.memberSlot = k;
        row.opponentSlot = opponent;
    };
    for (int32_t k = 0; k < n; ++k) {
        if (m >= opponents) {
            append(k, 0, -1);
            continue;
        }
        for (; m < end[k]; ++m, ++wins) append(k, 1, m);
        if (m < opponents) {
            if (own->teamMembers[k].byte7 == 1) {
                append(k, 0, m);
                ++both;
                ++m;
            } else {
                append(k, -1, m);
                ++losses;
            }
        }
    }
    if (tallies) {
        Store32(kTwoListTallyAAddress, wins);
        Store32(kTwoListSharedTallyAddress, both);
        Store32(kTwoListTallyBAddress, losses);
    }
    return rows;
}

}  // namespace

void BuildTeamResultCharts() {
    const GuestPtr<fight::FighterRecord> f0(fight::kFighterRecord0Address), f1(fight::kFighterRecord1Address);
    Store32(kTwoListSharedTallyAddress, 0);
    Store32(kTwoListTallyBAddress, 0);
    Store32(kTwoListTallyAAddress, 0);
    Store32(kTwoListCountAAddress, static_cast<uint32_t>(BuildChart(f0, TeamCount(f1), ListA(), true)));
    Store32(kTwoListCountBAddress, static_cast<uint32_t>(BuildChart(f1, TeamCount(f0), ListB(), false)));
}
GUEST_ROUTINE(BuildTeamResultCharts);

void DrawTeamChartRow(int32_t side, int32_t slot, int32_t row, int32_t) {
    if (side != 0 && side != 1) return;
    const int32_t count = side == 0 ? CountA() : CountB();
    if (row < 0 || row > count - 1) return;
    const TeamChartImageData& k = g_teamChartImageData;
    const float top = k.rowBase + static_cast<float>(slot) * k.rowStep, bottom = top + k.barHeight;
    const float left = k.barLeft[side];
    result_detail::DrawQuad({left, k.barRight, left, k.barRight}, top, bottom, k.barDepth,
                            side == 0 ? 0x80000080u : 0x80404000u, side == 0 ? 0x80000040u : 0x80808000u);

    // A character no record names prints an empty name.
    GuestStackFrame frame(kNameBoxTextSize + 16);
    const GuestAddress buffer = frame.Take(kNameBoxTextSize, 8);
    Store8(buffer, 0);
    const TwoListEntry& e = (side == 0 ? ListA() : ListB())[row];
    const GuestAddress name = FindCharacterName(e.character, kCharacterNameCount - 1);
    if (name != 0 && k.nameFormat != 0) crt::sprintf(buffer, kNameBoxTextSize, k.nameFormat, name);
    records_detail::PrintAt(k.nameX[side], top + k.nameOffsetY, k.printFormat, buffer, int32_t{0}, k.nameSize,
                            k.nameSize);
}
GUEST_ROUTINE(DrawTeamChartRow);

}  // namespace game::frontend
