// The unlock scene.
#include "game/progress/unlocks/unlock_scene.h"

#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/lobby/notices.h"
#include "game/doors/online.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::progress {

using framework::TaskNode;

namespace {

constexpr int32_t kSceneFade = 30;
constexpr int32_t kPendingStatus = 1;

bool Online() { return flow::GetGameState()->gameMode == flow::kGameModeOnline; }

// The first slot 0..287 whose raw status is 1, or -1.
int32_t FirstPendingSlot() {
    const UnlockStatusTable& t = *StatusTable();
    for (int32_t s = 0; s < kUnlockSceneSearchEnd; ++s)
        if (t.slots[s] == kPendingStatus) return s;
    return -1;
}

void Leave(int32_t fadeFrames) {
    const int32_t next = static_cast<int32_t>(Load32(kSceneNextModeAddress));
    if (next == flow::kFlowModePictures) CallRegistered<&flow::ChooseAttractScreen>(fadeFrames, 0);
    else CallRegistered<&flow::RequestModeChange>(next, fadeFrames);
}

}  // namespace

void RequestModeSixteen(int32_t code) {
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, 0);
    CallRegistered<&flow::RequestModeChange>(flow::kFlowModeFrontEnd, kSceneFade);
    Store32(kSceneNextModeAddress, static_cast<uint32_t>(code));
}
GUEST_ROUTINE_AT(0x821DD7A0, RequestModeSixteen);

void UnlockSceneStart(GuestPtr<TaskNode> node) {
    UnlockScene& s = *UnlockSceneOf(node);
    const GuestPtr<framework::NamedArena> arena = CallRegistered<&flow::SetupModeMemoryLayout>(1);
    s.arena = arena.Address();
    CallRegistered<&sound::SetMusicVolume>(-1.0f, g_unlockSceneImageData.musicVolume, kSceneFade, 0);
    const bool work = Progress()->progressChanged != 0 || FirstPendingSlot() >= 0;
    s.load.finished = 1;
    s.load.size = -1;
    s.fileSize = 0u;
    if (work) {
        s.sceneState = kUnlockScenePrepare;
        const uint32_t size = CallRegistered<&platform::GetArchiveMemberSize>(kUnlockSceneArchive, kUnlockSceneFile);
        // Departure: unlike the console, which read the file whatever its size, a file
        // larger than the arena's room is not read: the scene goes on without
        // its background.
        const int32_t room = arena ? int32_t{arena->remaining} : 0;
        if (!arena || size == 0 || room < 0 ||
            ((uint64_t{size} + 2047) & ~uint64_t{2047}) > static_cast<uint64_t>(room)) {
            ZUK_LOG_WARN("io", "unlock scene: its data file ({} bytes) does not fit the arena; not read", size);
        } else {
            s.fileData = arena->base;
            s.fileSize = size;
            // Failed until the load task takes the record over (a load with no
            // task node leaves it so, and the scene is not held by it).
            CallRegistered<&framework::SpawnFileLoadTask>(
                0, kUnlockSceneArchive, kUnlockSceneFile, GuestAddress{s.fileData},
                node.Address() + framework::kTaskWorkOffset + static_cast<GuestAddress>(offsetof(UnlockScene, load)),
                GuestAddress{0}, 2, 2u, 0, 0, 0u);
        }
    } else {
        s.sceneState = kUnlockSceneNothing;
    }
    s.framesInState = 0;
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, 6);
    if (Online()) {
        const GuestAddress listener = CallRegistered<&platform::OperatorNew>(sizeof(UnlockSceneListener));
        if (listener != 0) {
            GuestPtr<UnlockNoticeGlobals> g = UnlockNotices();
            g->listenerClass[0] = GUEST_ADDRESS_OF(DestroyUnlockSceneListener);
            for (uint32_t i = 1; i < kUnlockListenerSlots; ++i)
                g->listenerClass[i] = GUEST_ADDRESS_OF(UnlockSceneListenerIdle);
            g->listenerClass[kUnlockListenerEventSlot] = GUEST_ADDRESS_OF(OnUnlockSceneEvent);
            Store32(listener, kUnlockListenerClassAddress);
            g->unlockSceneListener = listener;
            CallRegistered<&online::ToggleValueInList>(CallRegistered<&online::GetOnlineManager>(), listener);
        }
    }
}
GUEST_ROUTINE(UnlockSceneStart);

void UnlockSceneUpdate(GuestPtr<TaskNode> node) {
    UnlockScene& s = *UnlockSceneOf(node);
    const int32_t state = s.sceneState;
    if (state == kUnlockSceneNothing) {
        Leave(0);
        return;
    }
    if (CallRegistered<&framework::DimUpdate>() != 0 || s.load.finished == 0u) return;
    const bool first = s.framesInState == 0;
    int32_t next = state;
    switch (state) {
        case kUnlockScenePrepare: {
            if (!first) break;
            const GuestPtr<framework::NamedArena> arena(GuestAddress{s.arena});
            UnlockNoticeGlobals& g = *UnlockNotices();
            if (arena && s.fileSize != 0u && s.load.size > 0 &&
                CallRegistered<&flow::ArenaConsumeForHeader>(
                    arena, node.Address() + framework::kTaskWorkOffset +
                               static_cast<GuestAddress>(offsetof(UnlockScene, load))) != 0) {
                const uint32_t got = static_cast<uint32_t>(int32_t{s.load.size});
                g.sceneTextures = CallRegistered<&render::LoadTextureSet>(GuestAddress{s.fileData},
                                                                          got < s.fileSize ? got : uint32_t{s.fileSize})
                                      .Address();
            } else if (s.fileSize != 0u) {
                ZUK_LOG_WARN("io", "unlock scene: its data file was not read; no background");
            }
            if (g.sceneTextures != 0u) {
                const GuestPtr<PictureElement> picture = CallRegistered<&SpawnPictureElement>(
                    GuestPtr<render::TextureSetHolder>(GuestAddress{g.sceneTextures}), 1.0f, 0);
                if (picture) GuestPtr<TaskNode>(picture.Address())->runMask = uint16_t{1};
            }
            CallRegistered<&framework::FadeStart>(2, kSceneFade, 0.0f, 0.0f, 0.0f);
            if (arena)
                CallRegistered<&fight::LayoutBufferSlots>(
                    GuestAddress{arena->current}, int32_t{arena->remaining} > 0 ? int32_t{arena->remaining} : 0);
            next = kUnlockSceneSearch;
            break;
        }
        case kUnlockSceneSearch: {
            const int32_t slot = FirstPendingSlot();
            if (slot >= 0) {
                CallRegistered<&StartUnlockAnnouncement>(slot, 0);
                Progress()->progressChanged = 1;
                next = kUnlockSceneAnnouncing;
            } else {
                next = kUnlockSceneSave;
            }
            break;
        }
        case kUnlockSceneAnnouncing:
            if (CallRegistered<&IsUnlockAnnouncementRunning>() == 0) next = kUnlockSceneSearch;
            break;
        case kUnlockSceneSave:
            if (first) {
                CallRegistered<&SaveProgressIfChanged>();
                if (Online()) CallRegistered<&UploadOnlineRecord>();
            } else if (CallRegistered<&IsStorageRequestPending>() == 0 && Load8(kProgressSaveResultAddress) != 0) {
                next = kUnlockSceneLeave;
            }
            break;
        case kUnlockSceneLeave:
            Leave(kSceneFade);
            break;
        default:
            break;
    }
    s.sceneState = next;
    s.framesInState = next == state ? int32_t{s.framesInState} + 1 : 0;
    s.totalFrames = int32_t{s.totalFrames} + 1;
}
GUEST_ROUTINE(UnlockSceneUpdate);

void UnlockSceneEnd(GuestPtr<TaskNode>) {
    UnlockNoticeGlobals& g = *UnlockNotices();
    if (const GuestPtr<render::TextureSetHolder> set{GuestAddress{g.sceneTextures}}) {
        CallRegistered<&render::ReleaseTextureSet>(set);
        CallRegistered<&platform::OperatorDelete>(set.Address());
        g.sceneTextures = 0u;
    }
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, 0);
    if (const GuestAddress listener = g.unlockSceneListener) {
        CallRegistered<&online::RemoveValueFromList>(CallRegistered<&online::GetOnlineManager>(), listener);
        CallVirtual<void>(listener, 0, uint32_t{1});
        g.unlockSceneListener = 0u;
    }
}
GUEST_ROUTINE(UnlockSceneEnd);

void OnUnlockSceneEvent(GuestAddress, int32_t id) {
    if (!Online()) return;
    UnlockNoticeGlobals& g = *UnlockNotices();
    g.onlineEventFlag = 1;
    const GuestPtr<fight::FighterRecord> player(GuestAddress{flow::GetGameState()->controllingPlayer});
    if (player) g.onlineEventPad = static_cast<uint8_t>(player->padNumber);
    CallRegistered<&frontend::AddRecentId>(id);
}
GUEST_ROUTINE(OnUnlockSceneEvent);

void UnlockSceneListenerIdle(GuestAddress) {}
GUEST_ROUTINE(UnlockSceneListenerIdle);

void DestroyUnlockSceneListener(GuestAddress listener, uint32_t flags) {
    if ((flags & 1u) != 0) CallRegistered<&platform::OperatorDelete>(listener);
}
GUEST_ROUTINE(DestroyUnlockSceneListener);

GuestAddress GetFixedScratchArea() { return flow::GetNamedArena(8)->base + 0x2ED000u; }
GUEST_ROUTINE(GetFixedScratchArea);

}  // namespace game::progress
