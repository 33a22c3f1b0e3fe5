// The character grid page's frame: the cursor's moves over unlocked cells,
// the variant change, confirm and cancel, the cells' scales and the pulse of
// the cursor cell.
#include "game/frontend/grid/character_grid_page.h"
#include "game/framework/math/math_angle.h"

#include <cmath>

#include "game/framework/math/math_routines.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }
int32_t Frames(GuestAddress a) { return ConvertToS32Saturating(LoadFloat(a) / input::PadTime()->frameStepFactor); }

constexpr int32_t kCells = 21, kColumns = 7;
constexpr uint32_t kPortraits = 0x5520F8, kFirstOverlays = 0x55214C, kSecondOverlays = 0x5521A0, kCursor = 0x5521F4;
constexpr int32_t kSharedCharacter = 24;

GuestAddress Work() { return Load32(kFrontEndWorkAreaWord); }
GuestAddress Sprite(uint32_t table, int32_t k) { return Load32(Work() + table + 4 * static_cast<uint32_t>(k)); }
int32_t Character(int32_t k) { return Load8(kCharacterGridTableAddress + 2 * static_cast<uint32_t>(k) + 1); }
bool Unlocked(int32_t k) { return CallRegistered<&progress::GetCharacterUnlockStatus>(Character(k)) != 0; }

void SetFloatColour(GuestAddress sprite, const GuestPtr<GridPulseColour>& pulse) {
    if (sprite == 0) return;
    GuestPtr<MenuSpriteRecord> s(sprite);
    GuestPtr<be<float>> c = SpriteColourFloats(s);
    for (int i = 0; i < 4; ++i) c[i] = pulse->colour[i];
    s->entryFlags = static_cast<uint8_t>((s->entryFlags & 0xC0) | 4);
}

// The direction's move, 0 for none.
int32_t Move(uint32_t direction, int32_t q) {
    const int32_t column = q % kColumns;
    if ((direction & 0x2000) != 0 && q >= kColumns) return -kColumns;
    if ((direction & 0x1000) != 0 && q + kColumns < kCells) return Unlocked(q + kColumns) ? kColumns : 0;
    if ((direction & 0x0800) != 0 && column != 0) {
        for (int32_t k = q - 1; k >= q - column; --k)
            if (Unlocked(k)) return k - q;
        return 0;
    }
    if ((direction & 0x0400) != 0 && column != kColumns - 1) {
        for (int32_t k = q + 1; k <= q - column + kColumns - 1; ++k)
            if (Unlocked(k)) return k - q;
        return 0;
    }
    return 0;
}

}  // namespace

void UpdateCharacterGridPage(int32_t inScreen) {
    FrontEndState& s = *FrontEndStateBlock();
    DrawPageInfoTexts(1, 0, 0);
    DrawEntryDescription(inScreen == 0 ? 10 : 7, 0, 0, 0);
    if (inScreen == 0 && static_cast<int32_t>(s.frameCounter.get()) < 8) return;
    render::DrawScreenRectAt(0.0f, 0.0f, LoadFloat(image::kBackdropZ), LoadFloat(image::kAt82003EA4),
                             LoadFloat(image::kCharacterGridBackdropHeight), 6, 2);
    uint32_t buttons = 0, direction = 0;
    if (s.inputLock == 0) {
        buttons = CallRegistered<&GetActivePadWord>() & 0xFFFF;
        direction = GetActiveMovementWord();
    }
    int32_t q = static_cast<int32_t>(s.word64.get());
    // Departure: a cursor outside the grid is brought onto cell 0 (the console indexed
    // the tables with it).
    if (q < 0 || q >= kCells) q = 0;
    if (const int32_t d = Move(direction, q)) {
        Store8(Work() + kWorkBytes + static_cast<uint32_t>(q), 0xFF);
        if (const GuestAddress portrait = Sprite(kPortraits, q)) {
            GuestPtr<MenuSpriteRecord> p(portrait);
            p->colour = 0xFFFFFFFFu;
            p->entryFlags = static_cast<uint8_t>(p->entryFlags & 0xC0);
        }
        q += d;
        s.word64 = static_cast<uint32_t>(q);
        Store8(Work() + kWorkBytes + static_cast<uint32_t>(q), 1);
        SetScreenObjectPlacement(
            Sprite(kCursor, 0),
            std::fmaf(static_cast<float>(q % kColumns), LoadFloat(image::kAt820070E4), LoadFloat(image::kAt8200A16C)),
            std::fmaf(static_cast<float>(q / kColumns), LoadFloat(image::kWaitSeconds),
                      LoadFloat(image::kCharacterGridRowTop)),
            1.0f);
        Sound(25);
    }
    const GuestAddress entry = kCharacterGridTableAddress + 2 * static_cast<uint32_t>(q);
    if ((buttons & 0x0200) != 0) {
        Sound(13);
        const int32_t h = Load8(entry + 1), v = Load8(entry);
        int32_t e = CallRegistered<&GetIdListEntry>(h, v + 1);
        int32_t next = v + 1;
        if (e == -1 || CallRegistered<&progress::GetEntryStatusByIndex>(h, v + 1) == 0) {
            next = 0;
            e = CallRegistered<&GetIdListEntry>(h, int32_t{0});
        }
        if (const GuestAddress portrait = Sprite(kPortraits, q))
            GuestPtr<MenuSpriteRecord>(portrait)->element = static_cast<uint8_t>(e);
        Store8(entry, static_cast<uint8_t>(next));
    } else if ((buttons & 0x8040) != 0) {
        Sound(26);
        GuestPtr<FrontEndSettingsBlock> profile(s.settings);
        if (profile) {
            Store8(profile.Address() + 524, Load8(entry));
            Store8(profile.Address() + 525, Load8(entry + 1));
        }
        s.inputLock = 1;
        const bool shared = Load8(entry + 1) == kSharedCharacter;
        for (GuestAddress w : kSharedCharacterWords) Store32(w, shared ? 0u : 1u);
    } else if (inScreen == 0 && (buttons & 0x4020) != 0) {
        Sound(27);
        s.inputLock = 1;
        s.timer = 0;
    }

    for (int32_t k = 0; k < kCells; ++k) {
        StepBankValue(k, LoadFloat(image::kAt8200A160), 0.5f, LoadFloat(image::kSlotStep), 1);
        const float scale = LoadFloat(Work() + kWorkFloats + 4 * static_cast<uint32_t>(k));
        for (uint32_t table : {kPortraits, kFirstOverlays, kSecondOverlays}) {
            if (const GuestAddress sprite = Sprite(table, k)) {
                GuestPtr<MenuSpriteRecord> r(sprite);
                r->scaleX = scale;
                r->scaleY = scale;
                r->scaleForm = scale == 1.0f ? 1 : 2;
            }
        }
    }

    GuestPtr<GridPulseColour> pulse(kGridPulseColourAddress);
    if ((pulse->flags & 1) == 0) {
        for (auto& c : pulse->colour) c = 1.0f;
        pulse->flags = pulse->flags | 1;
    }
    int32_t period;
    if (s.inputLock == 0) {
        period = Frames(image::kAt820067B8);
    } else {
        s.timer = s.timer - 1;
        period = Frames(image::kAt82003F48);
    }
    // Departure: a period of 0 frames has no pulse this frame (the console divided by it).
    if (period == 0) return;
    const uint32_t f = input::PadTime()->frameCounter.get() % static_cast<uint32_t>(period);
    const float sine = framework::SinF(static_cast<float>(f) / static_cast<float>(static_cast<uint32_t>(period)) *
                                       LoadFloat(image::kAt820007BC));
    const float level = std::fmaf(sine, LoadFloat(image::kAt820007DC), LoadFloat(image::kFadeDrawValue));
    pulse->colour[0] = level;
    pulse->colour[1] = level;
    pulse->colour[2] = level;
    pulse->colour[3] = 1.0f;
    SetFloatColour(Sprite(kPortraits, q), pulse);
    SetFloatColour(Sprite(kCursor, 0), pulse);
}
GUEST_ROUTINE_AT(0x8213BA30, UpdateCharacterGridPage);

}  // namespace game::frontend
