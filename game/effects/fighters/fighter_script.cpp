#include "game/effects/fighters/fighter_script.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::effects {

namespace {

// The variable row of fighter f (0 or 1).
GuestAddress ScriptRow(int32_t fighterIndex) {
    return kScriptVariableTableAddress + static_cast<GuestAddress>(fighterIndex) * kScriptVariableCount * 2;
}

// Guest memory through a base held in a local: stores through the global
// base would make the compiler reload it after every write, which is most of
// an operation's cost in the interpreter's loop.
struct Mem {
    uint8_t* base = guest::g_memoryBase;

    uint8_t* At(GuestAddress a) const { return base + a + (static_cast<uint64_t>(a >= 0xE0000000u) << 12); }
    uint8_t U8(GuestAddress a) const { return *At(a); }
    int32_t S16(GuestAddress a) const {
        uint16_t v;
        std::memcpy(&v, At(a), 2);
        return static_cast<int16_t>(__builtin_bswap16(v));
    }
    void Put16(GuestAddress a, int32_t value) const {
        uint16_t v = __builtin_bswap16(static_cast<uint16_t>(value));
        std::memcpy(At(a), &v, 2);
    }
};

// The stack's position, mask and slot base, kept in locals between the
// operations that may move them (a native call, a frame change).
struct StackView {
    GuestPtr<ScriptRing> header;
    Mem mem{};
    uint32_t pos = 0;
    uint32_t mask = 0;
    GuestAddress slots = 0;

    void Load() {
        pos = header->stackPos;
        mask = header->indexMask;
        slots = header->slots.Address();
    }
    void Save() { header->stackPos = static_cast<uint16_t>(pos); }
    int32_t Pop() {
        int32_t v = mem.S16(slots + 2 * (pos & mask));
        pos = (pos + 1) & mask;
        return v;
    }
    void Push(int32_t v) {
        pos = (pos - 1) & mask;
        mem.Put16(slots + 2 * pos, v);
    }
    GuestAddress Slot(uint32_t index) const { return slots + 2 * (index & mask); }
};

}  // namespace

int32_t InitScriptRing(GuestPtr<ScriptRing> header, GuestAddress buffer, int32_t capacity) {
    if (buffer == 0) buffer = platform::AllocateAligned(static_cast<uint32_t>(capacity) * 2, 16);
    if (!header || buffer == 0) return -1;
    header->slots = GuestPtr<be<int16_t>>(buffer);
    header->framePos = 0;
    header->stackPos = 0;
    header->indexMask = static_cast<uint32_t>(capacity - 1);
    return 0;
}

void InitScriptStack() {
    GuestAddress stack = g_scriptImageData.scriptStack;
    if (stack == 0) return;
    InitScriptRing(GuestPtr<ScriptRing>(stack), stack + sizeof(ScriptRing), kScriptStackSlots);
}
GUEST_ROUTINE_AT(0x821A4060, InitScriptStack);

// Both fighters' trail tables are cleared with the variables. No task ends:
// a trail or history whose slot word no longer names it leaves the slot
// alone when it ends on its own.
void ResetScriptVariables() {
    for (int32_t i = 0; i < 2 * kScriptVariableCount; ++i) Store16(kScriptVariableTableAddress + 2 * i, 0);
    for (int32_t f = 0; f < 2; ++f) {
        GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(f);
        std::memset(HostPtr(fighter.Address() + offsetof(fight::FighterRecord, trailSlots)), 0,
                    sizeof(fighter->trailSlots));
    }
}
GUEST_ROUTINE_AT(0x821A4078, ResetScriptVariables);

int32_t GetScriptVariable(GuestPtr<fight::FighterRecord> owner, int32_t index) {
    // Departure: the owner's index byte and the variable number come from data: anything
    // outside the two rows reads as 0 (the console reads past the table).
    int32_t fighterIndex = owner->fighterIndex;
    if (fighterIndex < 0 || fighterIndex > 1 || index < 0 || index >= kScriptVariableCount) return 0;
    return static_cast<int16_t>(Load16(ScriptRow(fighterIndex) + 2 * index));
}
GUEST_ROUTINE_AT(0x821A3F70, GetScriptVariable);

void EnterScriptFrame(GuestPtr<ScriptRing> header, int32_t n) {
    if (n <= 0) return;
    uint32_t mask = header->indexMask;
    uint32_t i = (static_cast<uint32_t>(header->stackPos) - 1) & mask;
    Store16(header->slots.Address() + 2 * i, header->framePos);
    uint16_t top = static_cast<uint16_t>((i - static_cast<uint32_t>(n)) & mask);
    header->stackPos = top;
    header->framePos = top;
}
GUEST_ROUTINE(EnterScriptFrame);

int32_t InterpretScript(GuestPtr<fight::FighterRecord> owner, GuestAddress script) {
    const ScriptImageData& image = g_scriptImageData;
    if (image.scriptStack == 0) return 0;
    StackView st{GuestPtr<ScriptRing>(image.scriptStack)};
    const Mem mem = st.mem;
    st.Load();
    const GuestAddress row = Load32(kCurrentScriptRowAddress);

    uint32_t pc = 0;
    int32_t acc = 0;
    int32_t frameSize = 0;
    int32_t result = 0;

    // The address of a variable operand: a global of the running row when
    // the high byte is 0, else a slot of the current frame.
    auto var = [&](uint32_t k) -> GuestAddress {
        if ((k >> 8) == 0) return row + 2 * k;
        uint32_t framePos = st.header->framePos;
        return st.Slot(framePos + k - 256);
    };
    auto readVar = [&](uint32_t k) { return mem.S16(var(k)); };
    auto writeVar = [&](uint32_t k, int32_t v) { mem.Put16(var(k), v); };

    for (uint32_t steps = 0;; ++steps) {
        if (steps == kScriptStepBudget) {
            // Departure: not on the console, which has no budget: a looping script would
            // hang the frame.
            ZUK_LOG_WARN("game", "Script at {:08X} ran {} instructions without ending; ended with 0", script,
                         kScriptStepBudget);
            result = 0;
            break;
        }
        const GuestAddress at = script + (pc & 0xFFFF);
        const uint8_t opcode = mem.U8(at);
        const uint32_t op = opcode & 0x7F;
        uint32_t k = 0;
        bool ends = false;
        uint32_t next = pc + 1;
        auto operand = [&] {
            k = (static_cast<uint32_t>(mem.U8(at + 1)) << 8) | mem.U8(at + 2);
            next = pc + 3;
        };
        switch (op) {
            case 1:
                operand();
                frameSize = static_cast<int32_t>(k);
                st.Save();
                EnterScriptFrame(st.header, frameSize);
                st.Load();
                break;
            case 2:
            case 6:
                result = 0;
                ends = true;
                break;
            case 3:
            case 4:
            case 42:
                operand();
                next = k;
                acc = static_cast<int32_t>(k);
                break;
            case 5:
                result = st.Pop();
                ends = true;
                break;
            case 7:
                result = st.Pop();
                Store32(kScriptStopWordAddress, 0xFFFFFFFFu);
                ends = true;
                break;
            case 8:
                Store32(kScriptStopWordAddress, 0xFFFFFFFFu);
                result = 0;
                ends = true;
                break;
            case 9:
            case 11:
                operand();
                acc = static_cast<int32_t>(k);
                break;
            case 10:
                operand();
                acc = readVar(k);
                break;
            case 12:
            case 13:
            case 14:
            case 15:
            case 16:
            case 20:
            case 21:
            case 23:
            case 24:
            case 31:
            case 32:
            case 33:
            case 34:
            case 35:
            case 36: {
                int32_t top = st.Pop();
                int32_t second = st.Pop();
                switch (op) {
                    case 12:
                        acc = static_cast<int16_t>(top + second);
                        break;
                    case 13:
                        acc = static_cast<int16_t>(second - top);
                        break;
                    case 14:
                        acc = static_cast<int16_t>(second * top);
                        break;
                    case 15:
                        acc = static_cast<int16_t>(guest::DivS32(second, top));
                        break;
                    case 16:
                        acc = static_cast<int16_t>(guest::RemS32(second, top));
                        break;
                    case 20:
                        acc = second & top;
                        break;
                    case 21:
                        acc = second | top;
                        break;
                    case 23: {
                        uint32_t s = static_cast<uint32_t>(top) & 0x3F;
                        acc = s >= 32 ? 0 : static_cast<int16_t>(static_cast<uint32_t>(second) << s);
                        break;
                    }
                    case 24: {
                        uint32_t s = static_cast<uint32_t>(top) & 0x3F;
                        acc = second >> (s > 31 ? 31 : s);
                        break;
                    }
                    case 31:
                        acc = second == top;
                        break;
                    case 32:
                        acc = second != top;
                        break;
                    case 33:
                        acc = second < top;
                        break;
                    case 34:
                        acc = second <= top;
                        break;
                    case 35:
                        acc = second > top;
                        break;
                    default:
                        acc = second >= top;
                        break;
                }
                break;
            }
            case 17:
                acc = static_cast<int16_t>(-st.Pop());
                break;
            case 18:
            case 19:
                operand();
                acc = readVar(k);
                writeVar(k, op == 18 ? acc + 1 : acc - 1);
                break;
            case 22:
                acc = st.Pop() == 0;
                break;
            case 25:
                operand();
                acc = st.Pop();
                writeVar(k, acc);
                break;
            case 26:
            case 27:
            case 28:
            case 29:
            case 30: {
                operand();
                int32_t d = st.Pop();
                int32_t v = readVar(k);
                switch (op) {
                    case 26:
                        v += d;
                        break;
                    case 27:
                        v -= d;
                        break;
                    case 28:
                        v *= d;
                        break;
                    case 29:
                        v = guest::DivS32(v, d);
                        break;
                    default:
                        v = guest::RemS32(v, d);
                        break;
                }
                writeVar(k, v);
                break;
            }
            case 37: {
                operand();
                const uint32_t native = k >> 8;
                const uint32_t count = k & 0xFF;
                // Fill ScriptArgs so the first value pushed is element 0.
                for (uint32_t i = count; i-- > 0;) {
                    int32_t v = st.Pop();
                    if (image.scriptArgs != 0) Store16(image.scriptArgs + 2 * i, static_cast<uint16_t>(v));
                }
                st.Save();
                // Departure: a native number past the table calls nothing (the console calls
                // whatever word follows the table).
                if (native < image.nativeCount && image.nativeTable != 0) {
                    GuestAddress routine = Load32(image.nativeTable + 4 * native);
                    acc = static_cast<int16_t>(guest::CallGuest<int32_t>(
                        routine, owner.Address(), static_cast<int32_t>(count), image.scriptArgs));
                } else {
                    acc = 0;
                }
                st.Load();
                if (Load32(kScriptStopWordAddress) != 0) {
                    result = acc;
                    ends = true;
                }
                break;
            }
            case 38:
                st.Push(acc);
                break;
            case 39:
                acc = st.Pop();
                break;
            case 40:
            case 41: {
                operand();
                int32_t v = st.Pop();
                acc = static_cast<int32_t>(k);
                if ((v == 0) == (op == 40)) next = k;
                break;
            }
            default:
                if (op > 60) {
                    // Departure: an undefined operation: the script is malformed. End it
                    // rather than stand on the byte for ever.
                    result = 0;
                    ends = true;
                }
                break;  // 0 and 43..60: no-ops
        }
        if (ends) break;
        if (opcode & 0x80) st.Push(acc);
        pc = next & 0xFFFF;
    }

    if (frameSize >= 1) {
        uint32_t savedAt = (st.pos + static_cast<uint32_t>(frameSize)) & st.mask;
        st.header->framePos = Load16(st.slots + 2 * savedAt);
        st.pos = (savedAt + 1) & st.mask;
    }
    st.Save();
    return static_cast<int16_t>(result);
}
GUEST_ROUTINE(InterpretScript);

int32_t RunFighterScript(GuestPtr<fight::FighterRecord> owner, GuestAddress script) {
    if (script == 0) return 0;
    Store32(kScriptStopWordAddress, 0);
    Store16(kScriptStatusHalfAddress, 0);
    Store32(kScriptStatusWordAddress, 0);
    // Departure: an owner index other than 0 or 1 would make the variables land past
    // the table: such a script is not run (the console runs it).
    int32_t fighterIndex = owner->fighterIndex;
    if (fighterIndex < 0 || fighterIndex > 1) return 0;
    Store32(kCurrentScriptRowAddress, ScriptRow(fighterIndex));
    return InterpretScript(owner, script);
}
GUEST_ROUTINE_AT(0x821A4C80, RunFighterScript);

void StopScript() { Store32(kScriptStopWordAddress, 0xFFFFFFFFu); }
GUEST_ROUTINE_AT(0x821A4CC8, StopScript);

}  // namespace game::effects
