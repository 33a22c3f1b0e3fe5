// libFuzzer options: -max_len=40000
// A computer opponent's data file comes from the game's files and may say
// anything. The loader task checks what was read and binds what passes into
// the fighter's control record and move list record, and both sequence
// searches run over what was bound; the file sits at the end
// of a host page whose successor is made inaccessible, so a read past the
// bytes read faults, and the records around are checked to stay unwritten.
// A file that passes has every move list page, a demonstration's overlay
// row and the legend drawn over what was bound for 60 frames (the printers
// and shapes answer nothing: what is read is the point).
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "fuzz/guest_world.h"
#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/move_list/move_list_record.h"
#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/framework/arena.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_records.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game::opponent;

constexpr GuestAddress kDataEnd = 0x20200000;  // a host page boundary
constexpr uint32_t kMaxData = 0x10000;
constexpr GuestAddress kNode = 0x20000000;
constexpr GuestAddress kArena = 0x20000400;

void Nothing(GuestContext&, uint8_t*) {}

struct DataWorld {
    fuzz::GuestWorld world;
    DataWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("io");
        using namespace game;
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(render::DebugPrint), GUEST_ADDRESS_OF(render::DebugTextExtent),
              GUEST_ADDRESS_OF(render::DebugTextExtentText), GUEST_ADDRESS_OF(render::SetDebugItemDepth),
              GUEST_ADDRESS_OF(render::SetScreenTextDepth), GUEST_ADDRESS_OF(text::LookupText),
              GUEST_ADDRESS_OF(render::DrawScreenRectColour), GUEST_ADDRESS_OF(render::DrawGradientPanel),
              GUEST_ADDRESS_OF(frontend::DrawPulsingScreenQuad)})
            zuk::runtime::ReplaceRoutine(a, &Nothing);
    }
};

// Every page, the overlay row and the legend for 60 frames, from the input's
// first item, cursor and move numbers.
void DrawMoveLists(GuestPtr<game::fight::FighterRecord> f, const uint8_t* data, uint32_t bytes) {
    using namespace game::fight;
    auto at = [&](uint32_t i) { return bytes > i ? data[i] : uint8_t{0}; };
    GuestPtr<game::flow::MoveListRecord> r = game::flow::MoveListRecordOf(0);
    ResetMoveListRecord(r, f.Address());
    Store32(0x825A0308, at(4) % 10u);
    for (int32_t frame = 0; frame < 60; ++frame) {
        const int32_t page = frame % 9;
        r->page = page < 8 ? page : 7;
        r->extraPage = page == 8 ? 1 : 0;
        r->firstItem[r->page] = int32_t(at(5 + uint32_t(frame) % 8)) - 8;
        r->cursorRow = frame % 4;
        r->extraScroll = int32_t(at(13)) % 50 - 3;
        if (page < 8) game::flow::DrawMoveListPage(r.Address());
        else game::flow::DrawMoveListExtraPage(r.Address());
        const int32_t move = int16_t(at(14) | at(15 + uint32_t(frame) % 4) << 8);
        game::flow::DrawMoveListRow(r.Address(), 0, 0, move, frame, 0.0f, 0.0f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DataWorld w;
    if (size > kMaxData) return 0;
    const uint32_t bytes = static_cast<uint32_t>(size);
    const GuestAddress at = kDataEnd - bytes;
    std::memset(HostPtr(kDataEnd - kMaxData), 0, kMaxData);
    if (bytes != 0) std::memcpy(HostPtr(at), data, bytes);
    const long page = sysconf(_SC_PAGESIZE);
    uint8_t* guard = HostPtr(kDataEnd);
    mprotect(guard, static_cast<size_t>(page), PROT_NONE);

    GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(0);
    GuestPtr<game::fight::FighterRecord> o = game::fight::GetFighterRecord(1);
    f->fighterIndex = 0;
    o->fighterIndex = 1;
    f->opponent = o;
    o->opponent = f;
    f->cpuDataBuffer = at;
    f->cpuDataLoaded = 0;
    GuestPtr<game::framework::NamedArena> arena(kArena);
    std::memset(HostPtr(kArena), 0, sizeof(game::framework::NamedArena));
    arena->base = at;
    arena->current = at;
    arena->capacity = static_cast<int32_t>(bytes + 64);  // room for the rounded reservation
    arena->remaining = arena->capacity.get();
    f->cpuDataArena = kArena;
    GuestPtr<CpuControlRecord> r = CpuRecordOf(0);
    std::memset(HostPtr(r.Address()), 0, sizeof(CpuControlRecord));
    GuestPtr<CpuControlRecord> other = CpuRecordOf(1);
    std::memset(HostPtr(other.Address()), 0x5A, sizeof(CpuControlRecord));

    // The loader task in the frame its read completes.
    GuestPtr<CpuDataLoadWork> work(kNode + game::framework::kTaskWorkOffset);
    std::memset(HostPtr(kNode), 0, 0x100);
    work->buffer = at;
    work->status = 1;
    work->bytesRead = static_cast<int32_t>(bytes);
    work->fighterNumber = 0;
    game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>(kNode);
    game::framework::Scheduler()->currentWork = work.Address();
    RunCpuDataLoadTask();

    const bool passed = CheckCpuDataFile(at, bytes) == nullptr;
    if ((f->cpuDataLoaded == 1) != passed) __builtin_trap();
    if (passed) {
        // What was bound lies inside the file.
        if (r->actionTable < at || r->actionTable > kDataEnd) __builtin_trap();
        if (r->actionCount > static_cast<uint32_t>(kCpuMaxCandidates)) __builtin_trap();
        if (r->actionTable + 48u * r->actionCount > kDataEnd) __builtin_trap();
        if (r->sequenceWords < at || r->sequenceWords + 4u * static_cast<uint32_t>(r->sequenceLength) > kDataEnd)
            __builtin_trap();
        for (int k = 0; k < 5; ++k)
            if (r->dataReadyFlags[k] != 1) __builtin_trap();
        // Both searches over what was bound: any behaviour, any distance.
        r->behaviourSelector = bytes != 0 ? data[0] % 13 : 0;
        r->level = bytes > 1 ? data[1] % 14 : 0;
        f->fighterDistance = bytes > 2 ? static_cast<float>(data[2]) : 0.0f;
        const int32_t found[2] = {FindCpuSequence(r.Address(), bytes > 3 ? data[3] : 0),
                                  FindCpuSequenceFallback(r.Address())};
        for (int32_t n : found)
            if (n < -1 || (n >= 0 && static_cast<uint32_t>(n) >= r->actionCount)) __builtin_trap();
        if (r->candidateCount < 0 || r->candidateCount > kCpuMaxCandidates) __builtin_trap();
        DrawMoveLists(f, data, bytes);
    } else {
        for (int k = 0; k < 5; ++k)
            if (r->dataReadyFlags[k] != 0) __builtin_trap();
    }
    for (uint32_t i = 0; i < sizeof(CpuControlRecord); ++i)
        if (Load8(other.Address() + i) != 0x5A) __builtin_trap();
    mprotect(guard, static_cast<size_t>(page), PROT_READ | PROT_WRITE);
    return 0;
}
