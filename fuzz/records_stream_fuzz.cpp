// libFuzzer options: -max_len=6000
// short run: 45 s (the records block read, saved, ranked and drawn in every panel kind an input)
// replay inputs: 200
// The records as the save hands them over: a 5,208-byte stream (the input,
// repeated to its length) ending right before an inaccessible page, read into
// the records block; every table checked (times within 99:59:99, names ended
// within their 11 bytes, characters of the time and score tables inside 0..24
// and each once, team members inside 0..24 or none with their count), every
// row of every kind filled, nothing written around the block or a row. Then
// the rest of the input as results ranked into the default tables by both
// rankings: every table stays sorted, one entry per character. Over the read
// tables, one frame of a table panel per kind (random geometry, scroll and
// buttons) and a row panel per kind with its drawing: the scroll stays in
// its range, the panels' texts are ended within their fields, and nothing
// around the panel or the row panel is written. Printing, drawing and the
// text and sprite look-ups are stubbed: the harness is about the records.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/play_record.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/records/records_panels.h"
#include "game/frontend/records/records_roll.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/records_tables.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "game/progress/unlocks/unlock_table.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using namespace game::frontend;
using fuzz::Expect;
using guest::GuestAddress;

constexpr GuestAddress kStreamPageEnd = 0x20010000;  // a protected page follows
constexpr GuestAddress kStream = kStreamPageEnd - kRecordsStreamSize;
constexpr GuestAddress kRow = 0x20020000;
constexpr GuestAddress kResultBytes = 0x20030000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr GuestAddress kTasks = 0x20040000;  // a task manager of a few nodes
constexpr GuestAddress kPanel = 0x20060000;  // a table panel, its element and pad record
constexpr GuestAddress kText = 0x20070000;   // the text every look-up answers
constexpr uint32_t kTaskNodes = 8;

void Nothing(guest::GuestContext&, uint8_t*) {}
void AnswerText(guest::GuestContext& c, uint8_t*) { c.r3 = kText; }
void AnswerZero(guest::GuestContext& c, uint8_t*) { c.r3 = 0; }

void StubTheScreen() {
    using zuk::runtime::ReplaceRoutine;
    for (GuestAddress a : {GUEST_ADDRESS_OF(render::DebugPrintCounted), GUEST_ADDRESS_OF(render::DebugPrintAtCounted),
                           GUEST_ADDRESS_OF(render::DebugTextExtentCounted),
                           GUEST_ADDRESS_OF(render::DebugTextExtentText), GUEST_ADDRESS_OF(render::DebugPrintAtText),
                           GUEST_ADDRESS_OF(render::DebugPrintText), GUEST_ADDRESS_OF(render::ResetDebugText),
                           GUEST_ADDRESS_OF(render::DrawScreenRectXY), GUEST_ADDRESS_OF(sound::PlaySoundEffect)})
        ReplaceRoutine(a, &Nothing);
    for (GuestAddress a : {GUEST_ADDRESS_OF(text::LookupText), GUEST_ADDRESS_OF(flow::GetCharacterInfoWord),
                           GUEST_ADDRESS_OF(text::GetCharacterTableWord)})
        ReplaceRoutine(a, &AnswerText);
    for (GuestAddress a : {GUEST_ADDRESS_OF(text::SpawnScreenObject), GUEST_ADDRESS_OF(frontend::GetIdListEntry),
                           GUEST_ADDRESS_OF(flow::GetWinRateRankEntry), GUEST_ADDRESS_OF(flow::GetUsageRankEntry)})
        ReplaceRoutine(a, &AnswerZero);
}

const RecordEntry& EntryOf(int32_t kind, int32_t i) {
    return *guest::GuestPtr<RecordEntry>(GetRecordTable(Records(), kind) + 28 * static_cast<uint32_t>(i));
}

bool NameEnded(const char* name, size_t size) { return std::memchr(name, 0, size) != nullptr; }

void CheckTimes(uint8_t m, uint8_t s, uint8_t h) { Expect(m <= 99 && s <= 59 && h <= 99); }

// Every field within its range; after a read the team sizes are the members'
// count (the defaults and the ranking keep the size they were given).
void CheckTables(bool read) {
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) {
        bool seen[25] = {};
        for (int32_t i = 0; i < kRecordEntryCount; ++i) {
            const RecordEntry& e = EntryOf(kind, i);
            CheckTimes(e.minutes, e.seconds, e.hundredths);
            Expect(NameEnded(e.name, sizeof e.name));
            if (IsTeamRecordKind(kind)) {
                uint8_t n = 0;
                for (uint8_t m : e.members) {
                    Expect(m < 25 || m == 0xFF);
                    n += m != 0xFF;
                }
                Expect(read ? e.teamSize == n : e.teamSize <= 3);
            } else {
                Expect(e.character < 25 && !seen[e.character]);
                seen[e.character] = true;
            }
        }
    }
}

int32_t Order(const RecordEntry& e) { return e.minutes * 10000 + e.seconds * 100 + e.hundredths; }

// Sorted best first: times rise; scores fall, times rising among equal scores.
void CheckSorted() {
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) {
        for (int32_t i = 1; i < kRecordEntryCount; ++i) {
            const RecordEntry &a = EntryOf(kind, i - 1), &b = EntryOf(kind, i);
            if (IsScoreRecordKind(kind)) {
                Expect(a.score > b.score || (a.score == b.score && Order(a) <= Order(b)));
            } else {
                Expect(Order(a) <= Order(b));
            }
        }
    }
}

void PlaceGuards() {
    std::memset(guest::HostPtr(kRecordsBlockAddress - kGuard), kGuardByte, kGuard);
    std::memset(guest::HostPtr(kRecordsBlockAddress + sizeof(RecordsBlock)), kGuardByte, kGuard);
}

void CheckGuards() {
    for (uint32_t i = 0; i < kGuard; ++i) {
        Expect(guest::Load8(kRecordsBlockAddress - kGuard + i) == kGuardByte);
        Expect(guest::Load8(kRecordsBlockAddress + sizeof(RecordsBlock) + i) == kGuardByte);
    }
}

void FillEveryRow() {
    for (int32_t kind = -1; kind <= kRecordKindCount; ++kind) {
        for (int32_t index = -1; index <= 25; ++index) {
            std::memset(guest::HostPtr(kRow), kGuardByte, sizeof(RecordRow) + kGuard);
            FillRecordRow(Records(), kRow, kind, index);
            const RecordRow& row = *guest::GuestPtr<RecordRow>(kRow);
            Expect(NameEnded(row.name, sizeof row.name));
            CheckTimes(row.minutes, row.seconds, row.hundredths);
            Expect(row.teamSize <= 3);
            for (uint32_t i = sizeof(RecordRow); i < sizeof(RecordRow) + kGuard; ++i)
                Expect(guest::Load8(kRow + i) == kGuardByte);
        }
    }
}

// One frame of a table panel of `kind` from the input's bytes.
void PanelFrame(int32_t kind, const uint8_t* p) {
    std::memset(guest::HostPtr(kPanel), 0, 0x1000);
    std::memset(guest::HostPtr(kPanel + sizeof(RecordTablePanel)), kGuardByte, kGuard);
    guest::GuestPtr<RecordTablePanel> panel(kPanel);
    RecordTablePanel& t = *panel;
    const GuestAddress element = kPanel + 0x400, position = kPanel + 0x480, pad = kPanel + 0x500,
                       descriptor = kPanel + 0x600;
    t.position = position;
    t.element = element;
    guest::Store32(element + kElementMode, p[0] & 1 ? kElementShown : p[0] % 6);
    t.padRecord = p[1] & 1 ? pad : 0;
    guest::Store32(pad + 12, uint32_t(p[1]) << 8);
    t.ready = 1;
    t.kind = kind;
    t.columnCount = static_cast<int8_t>(p[2]) % 9;
    t.rowHeight = static_cast<float>(static_cast<int8_t>(p[3]));
    for (int j = 0; j < kRecordColumnLimit; ++j) {
        t.columnX[j] = static_cast<float>(p[4 + j]);
        t.columnWidth[j] = static_cast<float>(p[10 + j]);
        t.columnHeight[j] = static_cast<float>(static_cast<int8_t>(p[16 + j]));
    }
    const int32_t last = static_cast<int8_t>(p[22]) % 16;
    t.lastScroll = last;
    const int32_t scroll = last > 0 ? p[23] % (last + 1) : 0;
    t.scroll = scroll;
    const GuestAddress drawers[] = {GUEST_ADDRESS_OF(DrawRankingRowA), GUEST_ADDRESS_OF(DrawRankingRowB),
                                    GUEST_ADDRESS_OF(DrawRankingRowC), GUEST_ADDRESS_OF(DrawUsageStatsRow),
                                    GUEST_ADDRESS_OF(DrawCharacterStatsRow)};
    guest::Store32(kPanel, descriptor);
    guest::Store32(descriptor + 24, drawers[p[24] % 5]);
    UpdateRecordTablePanel(panel);
    const int32_t now = t.scroll;
    Expect(now >= 0 && now <= (last > 0 ? last : 0));
    for (uint32_t i = 0; i < kGuard; ++i) Expect(guest::Load8(kPanel + sizeof(RecordTablePanel) + i) == kGuardByte);
}

// A row panel of row `index` of `kind` under a roll, and its drawing.
void RowPanel(int32_t kind, int32_t index) {
    framework::InitTaskManager(kTasks, 0, kTaskNodes);
    framework::Scheduler()->manager = guest::GuestPtr<framework::TaskManager>(kTasks);
    framework::Scheduler()->currentLevel = 0xFF;
    guest::GuestPtr<framework::TaskNode> rollNode = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    Expect(static_cast<bool>(rollNode));
    guest::GuestPtr<RecordsRoll> roll(rollNode.Address());
    roll->kind = static_cast<uint8_t>(kind);
    const GuestAddress slot = roll.Address() + offsetof(RecordsRoll, slots);
    SpawnRecordRowPanel(roll, index, slot, roll.Address() + offsetof(RecordsRoll, slotFlags));
    for (uint32_t i = 0; i < kTaskNodes; ++i) {
        const GuestAddress node = kTasks + sizeof(framework::TaskManager) + i * sizeof(framework::TaskNode);
        guest::GuestPtr<framework::TaskNode> n(node);
        if (n->parent.Address() != roll.Address()) continue;
        guest::GuestPtr<CaptionWindow> w(node);
        Expect(NameEnded(w->caption, sizeof w->caption) && NameEnded(w->label, sizeof w->label));
        if (IsScoreRecordKind(kind)) DrawScoreRowText(w);
        else if (kind >= kRecordKindUsage) DrawStatRowText(w);
        else DrawCaptionWindowWithCounts(w);
        if (IsTimeRecordKind(kind)) CheckTimes(uint8_t(w->values[0]), uint8_t(w->values[1]), uint8_t(w->values[2]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = false;
    if (!ready) {
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("cpu");
        fuzz::ProtectGuestPage(kStreamPageEnd, true);
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StubTheScreen();
        framework::InstallGenericTaskDescriptor();
        ready = true;
    }
    if (size == 0 || size > 6000) return 0;
    // A roster of codes 1..25 in a shuffled order, every default team's
    // member among them but 26 and 28.
    for (int i = 0; i < flow::kRosterSize; ++i)
        guest::Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<int16_t>(1 + (i * 7) % 25));
    for (int i = 0; i < kRecordEntryCount; ++i) g_recordsImageData.defaultOrder[i] = static_cast<int16_t>(25 - i);
    // Which characters are unlocked: every slot of the status table one byte.
    std::memset(progress::StatusTable()->slots, data[0] % 4, sizeof progress::StatusTable()->slots);

    std::memset(guest::HostPtr(kRecordsBlockAddress), 0, sizeof(RecordsBlock));
    PlaceGuards();
    ResetRecordsBlock(Records());
    uint8_t* stream = guest::HostPtr(kStream);
    for (uint32_t i = 0; i < kRecordsStreamSize; ++i) stream[i] = data[i % size];
    LoadRecordTables(kStream);
    CheckTables(true);
    CheckGuards();
    FillEveryRow();
    std::memset(guest::HostPtr(kText), 0, 16);
    uint8_t bytes[32];
    for (uint32_t i = 0; i < sizeof bytes; ++i) bytes[i] = data[(i * 7 + 1) % size];
    for (int32_t kind = 0; kind < kRecordKindCount; ++kind) {
        bytes[0] = static_cast<uint8_t>(bytes[0] + kind);
        PanelFrame(kind, bytes);
        RowPanel(kind, data[kind % size] % 23);
    }
    CheckGuards();

    // What a save of it writes reads back the same.
    WriteRecordsBlock(Records(), kStream);
    Expect((Records()->changed & kRecordsChanged) == 0);
    std::vector<uint8_t> before(guest::HostPtr(kRecordsBlockAddress),
                                guest::HostPtr(kRecordsBlockAddress) + sizeof(RecordsBlock));
    LoadRecordTables(kStream);
    Expect(std::memcmp(before.data(), guest::HostPtr(kRecordsBlockAddress), sizeof(RecordsBlock)) == 0);

    // Results into the default tables.
    ResetRecordsBlock(Records());
    const uint8_t* r = size > kRecordsStreamSize ? data + kRecordsStreamSize : data;
    size_t left = size > kRecordsStreamSize ? size - kRecordsStreamSize : size;
    std::memcpy(guest::HostPtr(kResultBytes), r, left);
    std::memset(guest::HostPtr(kResultBytes + static_cast<uint32_t>(left)), 0, 32);
    for (size_t at = 0; at + 10 <= left && at < 640; at += 10) {
        const uint8_t* p = r + at;
        const GuestAddress bytes = kResultBytes + static_cast<uint32_t>(at);
        const int32_t kind = p[0] % 18;
        if (p[1] & 1) {
            SubmitTimeRecord(Records(), p[1] & 2, p[1] & 4 ? kind : 5 + 8 * (p[1] >> 7), static_cast<int8_t>(p[2]) % 8,
                             bytes + 3, bytes + 6, p[1] & 8 ? bytes : 0, p[7], p[8], p[9]);
        } else {
            InsertRecordEntry(Records(), p[1] & 2, kind, p[2] % 30, p[3], p[1] & 8 ? bytes + 4 : 0, p[7] % 128,
                              p[8] % 80, p[9], p[6]);
        }
        CheckTables(false);
        CheckSorted();
    }
    CheckGuards();
    FillEveryRow();
    return 0;
}
