// Helpers the menu states' sources share (not an interface of the area).
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/layout_files.h"
#include "game/input/pad_state.h"
#include "game/sound/sound_requests.h"
#include "guest/kit.h"

namespace game::frontend {

// The menus' pad bits.
inline constexpr uint32_t kPadDialog = 0x8000, kPadChoose = 0x0040, kPadValue = 0x0200;
inline constexpr uint32_t kPadBack = 0x4020, kPadConfirm = 0x8040;

inline bool IsOptionSubState(uint32_t sub) {
    return (sub >= kSubItemPage && sub <= kSubLeaveBox) || sub == kSubChoiceBox;
}

// The dialog sub-state, the option pages and their exits, and the start of
// the chosen entry (a grid page or a match).
void RunMenuDialog(FrontEndState& s, uint32_t padA);
void RunOptionPage(FrontEndState& s);
void ExitOptionPage(FrontEndState& s);
void StartChosenEntry(FrontEndState& s);
// The entry menu's slot scales and colours (the entry under the cursor in
// white, its scale on the cursor sprites); the cursor sprites' pulse alpha
// for a period in frames.
void DrawEntrySlotScales(const FrontEndState& s);
float MenuPulseAlpha(int32_t period);

namespace menu_detail {

// A menu sound effect (parameter 0.0).
inline void PlayMenuSound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }

inline constexpr uint8_t kTaskEndState = framework::kTaskStateFinish;

// A duration of the image over the speed factor, truncated.
int32_t Frames(GuestAddress constant);
// Ends the task a word holds (state 12) and clears the word.
void EndTaskWord(be<uint32_t>& word);
// Asks the object a word holds to close and clears the word.
void CloseObjectWord(be<uint32_t>& word);
// The guest address of a word of the state block.
GuestPtr<be<uint32_t>> StateWord(be<uint32_t>& word);
template <typename T>
GuestAddress StateFieldAddress(const T& field) {
    return kFrontEndStateAddress + static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&field) -
                                                         reinterpret_cast<const uint8_t*>(&*FrontEndStateBlock()));
}
void EndLinkArrows(FrontEndState& s);

inline GuestPtr<ListLayoutRecord> LayoutListRecord(int32_t book) {
    return GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + book;
}
inline GuestPtr<MapPageRecord> PageRecord(int32_t book) {
    return GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + book;
}
// The current book's page record (book 0 for a book index outside 0..1).
inline GuestPtr<MapPageRecord> CurrentPageRecord(const FrontEndState& s) {
    const int32_t book = s.bookIndex;
    return PageRecord(book >= 0 && book < kLayoutPageCount ? book : 0);
}
// The list entry of the current category and entry, or null.
GuestPtr<ListLayoutCell> CurrentListEntry(const FrontEndState& s);

}  // namespace menu_detail
}  // namespace game::frontend
