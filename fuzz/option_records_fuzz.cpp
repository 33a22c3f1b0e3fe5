// libFuzzer options: -max_len=256
// The save image's option bytes and pad records from random bytes, read back
// through the save job's image reader (option bytes sign-extended into the
// records' indexes, the four pad records copied), then the records are
// republished, each pad's layout is loaded into the button list, both
// fighters' pad entries are refreshed and the configuration screen's end
// routine stores the list. Every index ends inside its record's range, and
// nothing outside the tables, records and target words is read or written:
// the value and text tables end at guard bands, the targets lie between them.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/motion/pad_input.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/settings/pad_config.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/text/screens/button_assignments.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game::frontend;

constexpr uint32_t kGuard = 0x100;
constexpr uint8_t kFill = 0xA5;
// Value and text tables (last index + 1 words each) and the target words.
constexpr GuestAddress kArea = 0x20000000;
constexpr uint32_t kAreaSize = 0x8000;
constexpr GuestAddress kTables = kArea + kGuard;
constexpr GuestAddress kTargets = kArea + kAreaSize - kGuard - 4 * 64;
constexpr GuestAddress kImage = 0x20010000;
constexpr GuestAddress kContext = 0x20020000 + kGuard;
constexpr GuestAddress kButtonMasks = 0x20030000;

struct World {
    fuzz::GuestWorld guest;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"cpu", "game", "io"}) fuzz::SilenceLogCategory(category);
        game::text::g_buttonImageData.inputMasks = kButtonMasks;
        game::text::g_buttonImageData.outputBits = kButtonMasks + 32;
        game::text::g_buttonImageData.outputCount = 16;
        for (uint32_t k = 0; k < 8; ++k) Store32(kButtonMasks + 4 * k, 1u << k);
        for (uint32_t n = 0; n < 16; ++n) Store32(kButtonMasks + 32 + 4 * n, 0x10000u << n);
    }
};

// Record `slot` of a table: `last` + 1 values and texts from the area,
// publishing to two targets, no change routine.
GuestAddress SetUpRecord(GuestPtr<ListRecord> r, int32_t last, uint32_t flags, GuestAddress& next,
                         GuestAddress target) {
    r->lastIndex = last;
    r->defaultIndex = 0;
    r->flags = flags;
    r->changeRoutine = 0;
    r->textIdBase = 0;
    const uint32_t words = static_cast<uint32_t>(last) + 1;
    r->valueSource = (flags & kListBaseValue) != 0u ? next : next;
    next += 4 * ((flags & kListBaseValue) != 0u ? 1 : words);
    r->textTable = next;
    next += 4 * words;
    r->targetList = next;
    Store32(next, target);
    Store32(next + 4, target + 4);
    Store32(next + 8, 0);
    next += 12;
    return next;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 4) return 0;
    std::memset(HostPtr(kArea), kFill, kAreaSize);
    std::memset(HostPtr(kContext - kGuard), kFill, kGuard * 2 + sizeof(PadConfigContext));
    GuestAddress next = kTables;
    // The option records: last indexes 0..15 and flags from the input.
    for (int32_t k = 0; k < kOptionRecordCount; ++k) {
        const uint8_t b = data[k % size];
        const uint32_t flags =
            (b & 0x80u ? kListFloatValues : 0u) | (b & 0x40u ? kListBaseValue : 0u) | (b & 0x20u ? kListWraps : 0u);
        SetUpRecord(OptionRecord(k), b & 15, flags, next, kTargets + 8 * static_cast<uint32_t>(k % 32));
    }
    // The button list: twelve rows of functions 0..15, the preset and vibration rows.
    for (int32_t row = 0; row < kButtonListCount; ++row)
        SetUpRecord(ButtonListRecord(row),
                    row == kPresetRow      ? 3
                    : row == kVibrationRow ? 1
                                           : 15,
                    0, next, kTargets + 8 * static_cast<uint32_t>((row + 3) % 32));
    ButtonListRecord(kPresetRow)->changeRoutine = GUEST_ADDRESS_OF(OnPadPresetChanged);
    // Clear the area's unused words between the tables and the targets.
    for (GuestAddress at = next; at < kTargets; at += 4) Store32(at, 0);
    for (uint32_t i = 0; i < 4 * 64; i += 4) Store32(kTargets + i, 0);
    for (int32_t p = 0; p < 3; ++p)
        for (int32_t b = 0; b < 14; ++b)
            Store8(PadPreset(0, p).Address() + static_cast<uint32_t>(b), static_cast<uint8_t>((b + p) % 6));
    Store32(::game::fight::kPlayerPadObjectAddress, kContext);
    std::memset(HostPtr(kContext), 0, sizeof(PadConfigContext));

    // The save image: 33 option bytes, then the four pad records.
    game::progress::SaveBlock blocks[3] = {};
    blocks[0].kind = 0;
    blocks[0].elementSize = 1;
    blocks[0].count = kOptionRecordCount;
    blocks[0].data = kOptionRecordTableAddress;
    blocks[1].kind = 1;
    blocks[1].elementSize = 1;
    blocks[1].count = 14 * kPadConfigPads;
    blocks[1].data = kPadConfigTableAddress;
    std::memcpy(HostPtr(game::progress::kSaveBlockTableAddress), blocks, sizeof blocks);
    for (uint32_t i = 0; i < 33 + 56; ++i) Store8(kImage + i, data[(i + 1) % size]);
    game::progress::ReadSaveImage(kImage);

    RepublishOptionRecords();
    for (int32_t k = 0; k < kOptionRecordCount; ++k) {
        GuestPtr<ListRecord> r = OptionRecord(k);
        if (r->index < 0 || r->index > r->lastIndex) __builtin_trap();
        GetListRecordText(r.Address());
    }
    const int32_t pad = data[0] & 3;
    GuestPtr<PadConfigContext>(kContext)->pad = pad;
    LoadPadConfigToList(pad, 0);
    for (int32_t row = 0; row < kButtonListCount; ++row) {
        GuestPtr<ListRecord> r = ButtonListRecord(row);
        if (r->index < 0 || r->index > r->lastIndex) __builtin_trap();
    }
    MoveListCursor(ButtonListRecord(kPresetRow).Address(), static_cast<int8_t>(data[size - 1]));
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(side);
        f->fighterIndex = static_cast<int8_t>(data[(2 + side) % size]) % 3;
        f->padNumber = static_cast<int8_t>(data[(3 + side) % size]) % 6;
        ClearPadWatchSlots(kContext, f.Address());
        RefreshPlayerPadEntry(kContext, f.Address());
        GetPadVibration(0, f->padNumber);
    }
    GuestAddress node = 0x20040000;
    std::memset(HostPtr(node), 0, sizeof(PadConfigScreen));
    CommitPadConfigScreen(node);

    for (GuestAddress at : {kArea, kArea + kAreaSize - kGuard, kContext - kGuard})
        for (uint32_t i = 0; i < kGuard; ++i)
            if (Load8(at + i) != kFill) __builtin_trap();
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(kContext + sizeof(PadConfigContext) + i) != kFill) __builtin_trap();
    return 0;
}
