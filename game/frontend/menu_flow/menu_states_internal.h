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

namespace menu_detail {

// A menu sound effect (parameter 0.0).
inline void PlayMenuSound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }

inline constexpr uint8_t kTaskEndState = framework::kTaskStateFinish;

template <typename T>
GuestAddress StateFieldAddress(const T& field) {
    return kFrontEndStateAddress + static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&field) -
                                                         reinterpret_cast<const uint8_t*>(&*FrontEndStateBlock()));
}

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

}  // namespace menu_detail
}  // namespace game::frontend
