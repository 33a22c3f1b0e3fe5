// libFuzzer options: -max_len=131072
// ConvertMotionBankBlock on a record whose counts and offsets may say anything: it converts
// only inside the size it is given, or refuses.
#include "fuzz/fighter_data_world.h"
#include "game/fight/tasks/fighter_data_swap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunBoundedConversion(data, size, [](guest::GuestAddress record, int32_t recordSize) {
        return game::fight::ConvertMotionBankBlock(record, recordSize, 0);
    });
}
