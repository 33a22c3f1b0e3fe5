// Button assignment records and the character word table.
#include "game/text/screens/button_assignments.h"

#include <cstring>

namespace game::text {

namespace {
GuestPtr<ButtonAssignment> Slot(uint32_t slot) {
    return GuestPtr<ButtonAssignment>(kButtonAssignmentsAddress + sizeof(ButtonAssignment) * slot);
}
}  // namespace

uint32_t MapButtonBits(GuestPtr<ButtonAssignment> record, uint32_t mask) {
    uint32_t result = mask & kPassThroughButtons;
    for (uint32_t k = 0; k < 8; ++k) {
        if ((mask & Load32(g_buttonImageData.inputMasks + 4 * k)) == 0) continue;
        uint32_t button = record->buttons[k];
        // Departure: unlike the console, a button number past the output table adds no
        // bits rather than a word read beyond it.
        if (button < g_buttonImageData.outputCount) result |= Load32(g_buttonImageData.outputBits + 4 * button);
    }
    return result;
}
GUEST_ROUTINE_AT(0x82114B28, MapButtonBits);

void SetButtonAssignment(uint32_t slot, GuestPtr<ButtonAssignment> source) {
    if (slot >= kButtonAssignmentSlots) return;
    std::memmove(HostPtr(Slot(slot).Address()), HostPtr(source.Address()), sizeof(ButtonAssignment));
}
GUEST_ROUTINE_AT(0x82114B78, SetButtonAssignment);

GuestPtr<ButtonAssignment> GetButtonAssignment(uint32_t slot) { return Slot(slot); }
GUEST_ROUTINE_AT(0x82114BA0, GetButtonAssignment);

uint32_t MapPadButtons(uint32_t slot, uint32_t mask) {
    if (slot >= kButtonAssignmentSlots) return 0;
    return MapButtonBits(Slot(slot), mask);
}
GUEST_ROUTINE_AT(0x82114C18, MapPadButtons);

void ResetButtonAssignments() {
    for (uint32_t slot = 0; slot < kButtonAssignmentSlots; ++slot)
        std::memcpy(HostPtr(Slot(slot).Address()), kDefaultButtonAssignment, sizeof kDefaultButtonAssignment);
}
GUEST_ROUTINE(ResetButtonAssignments);

uint32_t GetCharacterTableWord(uint32_t id) {
    if (id >= kCharacterWordCount) return 0;
    return Load32(g_buttonImageData.characterWords + 4 * id);
}
GUEST_ROUTINE_AT(0x82114C40, GetCharacterTableWord);

void EmptyRoutine() {}
GUEST_ROUTINE(EmptyRoutine);

}  // namespace game::text
