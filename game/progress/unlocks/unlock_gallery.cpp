// The unlock gallery task.
#include "game/progress/unlocks/unlock_gallery.h"

#include <algorithm>
#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/framework_data.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_browser.h"
#include "game/frontend/records/records_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::progress {

using framework::TaskNode;

namespace {

constexpr uint32_t kPageForward = 0x400, kPageBack = 0x800;
constexpr uint32_t kClose = 0x4000 | 0x0020;
constexpr uint32_t kNoEntryText = 0x05000033;
constexpr uint32_t kHintText = 0x0700007B;
constexpr uint32_t kTitleText = 0x01000055;
constexpr uint32_t kHelpText = 0x010000BA;
constexpr int32_t kMusicTrack = 60;
constexpr int32_t kMusicFadeFrames = 30;
constexpr int32_t kArrowEntries[2] = {3, 2};

int32_t Language() { return flow::GetGameState()->textLanguage; }

// The texture data's room: up to the end of the named arena that holds it
// (the hub's resident block lies in the arena its memory layout gives it);
// 0 for data that no arena holds.
uint32_t TextureDataRoom(GuestAddress data) {
    if (data == 0) return 0;
    for (int i = 0; i < flow::kNamedArenaCount; ++i) {
        const GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(i);
        const uint64_t base = arena->base, end = base + static_cast<uint64_t>(std::max<int32_t>(arena->capacity, 0));
        if (base != 0 && data >= base && data < end) return static_cast<uint32_t>(end - data);
    }
    return 0;
}

// The gallery's shown pop-up while it is still the gallery's child.
GuestPtr<UnlockPopup> ShownPopup(GuestPtr<TaskNode> node) {
    const GuestAddress popup = UnlockGalleryOf(node)->galleryPopup;
    if (popup == 0) return GuestPtr<UnlockPopup>(nullptr);
    const GuestPtr<TaskNode> task(popup);
    if (framework::IsFreeTask(task) || task->parent != node) return GuestPtr<UnlockPopup>(nullptr);
    return PopupOf(task);
}

}  // namespace

GuestPtr<UnlockGallery> UnlockGalleryOf(GuestPtr<TaskNode> node) {
    return GuestPtr<UnlockGallery>(node.Address() + framework::kTaskWorkOffset);
}

void StartUnlockGallery(GuestAddress parent, int32_t priority, GuestAddress /*reserved1*/, uint32_t /*reserved2*/,
                        GuestAddress input, GuestAddress doneFlag, GuestAddress textureData) {
    const GuestPtr<TaskNode> node =
        framework::SpawnTask(GuestPtr<TaskNode>(parent), framework::kTaskAlwaysEnd, priority,
                             g_unlockGalleryImageData.galleryName, GUEST_ADDRESS_OF(UnlockGalleryStart),
                             GUEST_ADDRESS_OF(UnlockGalleryUpdate), GUEST_ADDRESS_OF(UnlockGalleryEnd));
    if (node) {
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        UnlockGallery& g = *UnlockGalleryOf(node);
        g.galleryDoneFlag = doneFlag;
        g.galleryInput = input;
        // The data comes without a size: it is read no further than the end of
        // the arena that holds it.
        const uint32_t room = TextureDataRoom(textureData);
        if (room != 0) {
            g.galleryTextures = CallRegistered<&render::LoadTextureSet>(textureData, room).Address();
        } else {
            ZUK_LOG_WARN("io", "unlock gallery: texture data at {:08X} lies in no named arena; no arrows", textureData);
        }
    } else if (doneFlag != 0) {
        // Departure: unlike the console, a gallery that could not start reports itself
        // closed, so the hub does not wait for it for ever.
        Store32(doneFlag, 1);
    }
    CallRegistered<&flow::SetSceneKind6>();
}
GUEST_ROUTINE_AT(0x821DFC88, StartUnlockGallery);

void UnlockGalleryStart(GuestPtr<TaskNode> node) {
    const UnlockGalleryImageData& k = g_unlockGalleryImageData;
    UnlockGallery& g = *UnlockGalleryOf(node);
    if (CallRegistered<&CountUnlockedEntrySlots>() > 0)
        g.gallerySlot = CallRegistered<&FindNextUnlockedEntrySlot>(-1, 1);
    g.galleryBuffer = 0;
    g.galleryPopup = 0u;
    g.galleryClosing = 0u;
    g.galleryFade = 0.0f;
    g.galleryShownSlot = -1;
    // The two halves of the picture area are checked once; each pop-up still
    // reads its file only within arena 14.
    const GuestPtr<framework::NamedArena> pictures = flow::GetNamedArena(kUnlockGalleryPictureArena);
    if (pictures->base == 0u || int32_t{pictures->capacity} < static_cast<int32_t>(2 * kUnlockGalleryHalfBytes))
        ZUK_LOG_WARN("io", "unlock gallery: arena 14 ({} bytes) is smaller than its two picture halves",
                     int32_t{pictures->capacity});
    GuestStackFrame frame(16);
    GuestPtr<be<float>> at(frame.Take(16));
    for (uint32_t i = 0; i < 2; ++i) {
        g.galleryArrows[i] = 0u;
        // Without a texture set there is nothing to show: no arrow.
        if (g.galleryTextures == 0u) continue;
        const GuestPtr<TaskNode> arrow = framework::SpawnTask(node, 6, 0, k.arrowNames[i], 0, 0, 0);
        if (!arrow) continue;
        // A node keeps its last descriptor: until the set-up gives its own, none of another task's routines run.
        arrow->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        // An arrow sprite turned by the entry's orientation, hidden until shown.
        for (int j = 0; j < 3; ++j) at[j] = k.arrowPositions[i][j];
        at[3] = 1.0f;
        CallRegistered<&frontend::InitArrowSprite>(arrow.Address(), GuestAddress{g.galleryTextures}, at.Address(),
                                                   kArrowEntries[i], 0u);
        g.galleryArrows[i] = arrow.Address();
    }
    CallRegistered<&sound::PlayMusicTrack>(kMusicTrack, 0, 0, 0);
}
GUEST_ROUTINE(UnlockGalleryStart);

void UnlockGalleryUpdate(GuestPtr<TaskNode> node) {
    const UnlockGalleryImageData& k = g_unlockGalleryImageData;
    UnlockGallery& g = *UnlockGalleryOf(node);
    if (k.controlFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.controlFormat, static_cast<double>(g.galleryFade));
    const GuestAddress inputAt =
        g.galleryInput != 0u ? GuestAddress{g.galleryInput} : CallRegistered<&framework::GetPlayerRecordSlot>();
    const input::PadInputRecord& pad = *GuestPtr<input::PadInputRecord>(inputAt);
    if (g.galleryClosing != 0u) {
        const float fade = g.galleryFade - g.galleryFade * k.rate;
        g.galleryFade = fade;
        if (fade < k.epsilon) {
            node->command = uint16_t{framework::kTaskCommandEnd};
            if (g.galleryDoneFlag != 0u) Store32(g.galleryDoneFlag, 1);
        }
    } else {
        const float fade = g.galleryFade + (1.0f - g.galleryFade) * k.rate;
        g.galleryFade = fade;
        const bool closeByte = Load8(kInvitationAcceptedAddress) == 1;
        if (std::fabs(1.0f - fade) < k.epsilon && ((pad.pressed & kClose) != 0 || closeByte)) {
            CallRegistered<&flow::PlayMenuSoundB>(0);
            g.galleryClosing = 1u;
            if (const GuestPtr<UnlockPopup> shown = ShownPopup(node)) shown->popupMode = kPopupSlideOutRight;
        }
    }
    const int32_t entries = CallRegistered<&CountUnlockedEntrySlots>();
    if (entries <= 0) {
        const GuestAddress text = CallRegistered<&text::LookupText>(kNoEntryText, Language());
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), k.emptyX, k.emptyY, render::LiteralFormat(), text);
    } else if (g.galleryClosing == 0u) {
        // No new page once closing has begun: the shown one slides out.
        const GuestPtr<UnlockPopup> shown = ShownPopup(node);
        if (!shown || shown->popupMode == kPopupInGallery) {
            const uint32_t paging = pad.held;
            const bool back = (paging & kPageBack) != 0 && (paging & kPageForward) == 0;
            if ((paging & (kPageForward | kPageBack)) != 0)
                g.gallerySlot = CallRegistered<&FindNextUnlockedEntrySlot>(g.gallerySlot, back ? -1 : 1);
            if (g.gallerySlot != g.galleryShownSlot) {
                CallRegistered<&flow::PlayMenuSoundC>(0);
                if (shown) shown->popupMode = back ? kPopupSlideOutRight : kPopupSlideOutLeft;
                g.galleryBuffer = 1 - g.galleryBuffer;
                const GuestAddress area = flow::GetNamedArena(kUnlockGalleryPictureArena)->base;
                const GuestAddress popup = CallRegistered<&ShowUnlockMessage>(
                    g.gallerySlot, kPopupFollowsBanner,
                    area + static_cast<uint32_t>(int32_t{g.galleryBuffer}) * kUnlockGalleryHalfBytes);
                g.galleryPopup = popup;
                if (popup != 0)
                    PopupOf(GuestPtr<TaskNode>(popup))->popupMode = back ? kPopupSlideInRight : kPopupSlideInLeft;
                g.galleryShownSlot = g.gallerySlot;
            }
        }
    }
    g.galleryArrowsShown =
        entries >= 2 && (Load32(framework::kDisplayFlagsWord) & kDisplayFlagGalleryArrows) != 0 ? 1 : 0;
    if (entries >= 1)
        CallRegistered<&render::DebugPrintAtText>(k.hintX, k.hintY,
                                                  CallRegistered<&text::LookupText>(kHintText, Language()));
    CallRegistered<&render::DebugPrintAtText>(k.titleX, k.titleY,
                                              CallRegistered<&text::LookupText>(kTitleText, Language()));
    CallRegistered<&frontend::DrawInfoPanelText>(kHelpText, 0u, 2u, 0u);
}
GUEST_ROUTINE(UnlockGalleryUpdate);

void UnlockGalleryEnd(GuestPtr<TaskNode> node) {
    const UnlockGalleryImageData& k = g_unlockGalleryImageData;
    UnlockGallery& g = *UnlockGalleryOf(node);
    CallRegistered<&sound::SetMusicVolume>(k.musicFadeFrom, k.musicFadeTo, kMusicFadeFrames, 0);
    if (g.galleryTextures == 0u) return;
    // Departure: unlike the console, which freed the holder alone, the textures are
    // released first, as the other end routines do.
    CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(GuestAddress{g.galleryTextures}));
    CallRegistered<&platform::OperatorDelete>(GuestAddress{g.galleryTextures});
    g.galleryTextures = 0u;
}
GUEST_ROUTINE(UnlockGalleryEnd);

}  // namespace game::progress
