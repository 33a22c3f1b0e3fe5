// The character grid scene's task routine: it loads the grid's two files,
// builds the character grid page over them, runs it, and leaves for mode 28
// with the profile's choice.
#include "game/frontend/scenes/character_grid_scene.h"

#include "game/frontend/grid/grid_pages.h"

#include "game/frontend/grid/character_grid_page.h"
#include "game/frontend/grid/character_grid_setup.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/fade.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/input/pad_state.h"
#include "game/platform/files/file_read.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend {

namespace {

constexpr int32_t kGridTextureFile = 207, kGridPictureFile = 203;
constexpr uint32_t kTextureRecord = 0x55208C, kPictureRecord = 0x55209C;  // their done words at +8
constexpr int32_t kLeaveCountdown = 60;
constexpr int32_t kMenuMusic = 21;
constexpr uint32_t kStateAfterCharacterGrid = 0x108;
constexpr GuestAddress kNameMarker = image::kAt82009DD8;

int32_t FadeFrames() {
    return ConvertToS32Saturating(LoadFloat(image::kAt82004194) / input::PadTime()->frameStepFactor);
}

}  // namespace

void RunCharacterGridScene() {
    FrontEndState& s = *FrontEndStateBlock();
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    // The scene's start routines set neither done word: before its first
    // load, with no read queued, both count as done.
    if (s.menuState == 0 && platform::IsArchiveReadBusy() == 0) {
        Store32(work + kTextureRecord + 8, 1);
        Store32(work + kPictureRecord + 8, 1);
    }
    if (Load32(work + kTextureRecord + 8) == 0 || Load32(work + kPictureRecord + 8) == 0) return;
    if (framework::DimUpdate() != 0) return;
    switch (s.menuState) {
        case 0:
            LoadFrontEndFile(kGridTextureFile, work + kWorkMenuTextureFile, work + kTextureRecord, 0);
            LoadFrontEndFile(kGridPictureFile, work, work + kPictureRecord, 0);
            s.inputLock = 0;
            s.timer = static_cast<uint32_t>(kLeaveCountdown);
            CallRegistered<&sound::PlayMusicTrack>(kMenuMusic, 0, 0, 0);
            CallRegistered<&sound::ToggleMusicPause>();
            s.menuState = 1;
            break;
        case 1: {
            const GuestAddress set = flow_detail::LoadSetInRoom(work + kWorkMenuTextureFile);
            flow_detail::FreeTextureSetWord(TextureSetWords()->menuSprites);
            TextureSetWords()->menuSprites = set;
            framework::FadeStart(2, FadeFrames(), 0.0f, 0.0f, 0.0f);
            SetUpCharacterGridPage();
            ShowMenuPicture(work, 0, 0, 0, 0);
            CallRegistered<&sound::ToggleMusicPause>();
            s.menuState = 2;
            break;
        }
        case 2: {
            if (s.inputLock == 0 || static_cast<int32_t>(s.timer.get()) >= 0) {
                UpdateCharacterGridPage(1);
                return;
            }
            if (s.settings != 0) {
                Store32(s.settings + 12, Load32(kNameMarker));
                Store16(s.settings + 16, Load16(kNameMarker + 4));
            }
            MapSelectionCodeToCharacter(GuestPtr<be<uint32_t>>(kFrontEndStateAddress));
            s.returnState = kStateAfterCharacterGrid;
            ReleaseFrontEndObject();
            CallRegistered<&flow::SwitchMode>(flow::kFlowModeSettings, FadeFrames());
            CallRegistered<&progress::SetStateFlag1AA>();
            CallRegistered<&sound::SetMusicVolume>(LoadFloat(image::kMinusOne), 0.0f, FadeFrames(), int32_t{1});
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x8213F738, RunCharacterGridScene);

}  // namespace game::frontend
