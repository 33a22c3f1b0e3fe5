// The movie playback task, its finisher and the movie scene's small helpers.
#include "game/frontend/lobby/movie_task.h"

#include <cstring>
#include <iterator>

#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/platform/empty_routines.h"
#include "game/platform/files/game_file.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_pass.h"
#include "standins/xapi/notify.h"

namespace game::frontend {

using framework::TaskNode;
using render::MoviePlayer;

namespace {

constexpr uint32_t kMoviePlayerSize = sizeof(MoviePlayer);
constexpr uint32_t kPlayerSettingsCount = 1;
constexpr uint32_t kPlayerSettingsFlags = 256;
constexpr int16_t kStoppingFrames = 3;  // the task ends on the fifth frame of the stopping step

// The screen fade's overlay fields (the record behind the screen-effect pointer word).
constexpr uint32_t kFadeOverlayModeOffset = 224;  // bits 14-15: the overlay mode
constexpr uint32_t kFadeOverlayColourOffset = 108;
constexpr uint16_t kFadeOverlayModeMask = 0xC000;
constexpr uint16_t kFadeOverlayHeld = 0x4000;

GuestPtr<render::RenderGlobals> Render() { return GuestPtr<render::RenderGlobals>(render::kRenderGlobalsAddress); }

uint32_t StatusOf(GuestPtr<MoviePlayer> player) { return CallRegistered<&render::GetMovieStatusCode>(player); }

// Stops the player, releases and deletes it while `owner` still holds it.
void DeletePlayer(GuestPtr<MoviePlayer> player, GuestPtr<GuestPtr<MoviePlayer>> owner) {
    CallRegistered<&render::CloseMovie>(player);
    if (!*owner) return;
    CallRegistered<&render::ShutdownMoviePlayer>(player);
    CallRegistered<&platform::OperatorDelete>(player.Address());
    *owner = GuestPtr<MoviePlayer>();
}

// The player gone: the game's render pass goes on and no player is current.
void ResumeAfterMovie() {
    CallRegistered<&render::EnsureRenderPassBegun>(Render());
    *ActiveMoviePlayer() = GuestPtr<MoviePlayer>();
}

GuestAddress FadeOverlay() { return Load32(framework::kScreenEffectPointerAddress); }

}  // namespace

void UpdateMovieTask(GuestPtr<MovieTask> task) {
    task->frame = int16_t(task->frame + 1);
    const GuestPtr<MoviePlayer> player = task->player;
    if (player) {
        CallRegistered<&platform::DoNothing>();
        CallRegistered<&render::UpdateMovieFrame>(player);
    }
    if (task->step == 0) {
        if (!player) return;  // no player: stays until it is ended from outside
        const uint32_t status = StatusOf(player);
        if (status == kMovieFinished) task->stopRequest = 1;
        if (input::PadTime()->invitationPending == 1) task->stopRequest = 1;
        if (task->stopRequest != 0u) {
            if (status == kMoviePlaying) CallRegistered<&render::RequestMovieStop>(player);
            task->step = 1;
            task->frame = -1;
        }
    } else if (task->step == 1 && task->frame > kStoppingFrames) {
        GuestPtr<TaskNode>(task.Address())->state = framework::kTaskStateFinish;
    }
}
GUEST_ROUTINE_AT(0x82191310, UpdateMovieTask);

void UpdateMovieFinisher(GuestPtr<MovieFinisherTask> task) {
    CallRegistered<&platform::DoNothing>();
    const GuestPtr<MoviePlayer> player = task->player;
    const uint32_t status = StatusOf(player);
    if (status == kMovieFinished) {
        GuestPtr<TaskNode>(task.Address())->state = framework::kTaskStateFinish;
    } else if (status == kMoviePlaying && task->stopPending != 0) {
        if (CallRegistered<&render::RequestMovieStop>(player) != 0u) task->stopPending = 0;
    }
    CallRegistered<&render::UpdateMovieFrame>(player);
}
GUEST_ROUTINE_AT(0x821913F0, UpdateMovieFinisher);

void EndMovieTask(GuestPtr<MovieTask> task) {
    const GuestPtr<MoviePlayer> player = task->player;
    if (player) {
        GuestPtr<TaskNode> finisher;
        if (StatusOf(player) != kMovieFinished)
            finisher = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, image::kMovieFinisherSpawnName, 0, 0, 0);
        if (finisher) {
            // The finisher stops the player that still runs; it stays current.
            GuestPtr<MovieFinisherTask> f(finisher.Address());
            f->player = player;
            f->stopPending = 1;
            finisher->wordC = 1;
            Store32(finisher.Address(), image::kMovieFinisherDescriptor);
        } else {
            // Departure: with no node for the finisher a
            // running player was left running and current until shutdown; it
            // is stopped and deleted here, as a finished one is.
            const GuestAddress holder = task.Address() + offsetof(MovieTask, player);
            DeletePlayer(player, GuestPtr<GuestPtr<MoviePlayer>>(holder));
            ResumeAfterMovie();
        }
    }
    // The playback bracket closes whether or not a player was had.
    CallRegistered<&xapi::SendGatedSystemRequest>();
    task->player = GuestPtr<MoviePlayer>();
    if (const GuestAddress done = task->doneWord; done != 0) Store32(done, 0);
}
GUEST_ROUTINE_AT(0x82191470, EndMovieTask);

void RequestMovieStop(GuestPtr<MovieTask> task) { task->stopRequest = 1; }
GUEST_ROUTINE_AT(0x82191550, RequestMovieStop);

void ShutdownMovieService() {
    const GuestPtr<MoviePlayer> player = *ActiveMoviePlayer();
    if (!player) return;
    DeletePlayer(player, ActiveMoviePlayer());
    CallRegistered<&xapi::SendGatedSystemRequest>();
}
GUEST_ROUTINE_AT(0x82191560, ShutdownMovieService);

void SetMovieFadeOverlay() {
    const GuestAddress fade = FadeOverlay();
    const uint16_t mode = Load16(fade + kFadeOverlayModeOffset);
    Store16(fade + kFadeOverlayModeOffset, uint16_t((mode & ~kFadeOverlayModeMask) | kFadeOverlayHeld));
    const float zero = LoadFloat(image::kZero);
    StoreFloat(fade + kFadeOverlayColourOffset, zero);
    StoreFloat(fade + kFadeOverlayColourOffset + 4, zero);
    StoreFloat(fade + kFadeOverlayColourOffset + 8, zero);
    StoreFloat(fade + kFadeOverlayColourOffset + 12, LoadFloat(image::kOne));
}
GUEST_ROUTINE_AT(0x821915C8, SetMovieFadeOverlay);

void InitBumpArena(GuestPtr<BumpArena> arena, GuestAddress start, uint32_t size) {
    arena->start = start;
    arena->current = start;
    arena->end = start + size;
}
GUEST_ROUTINE_AT(0x82191610, InitBumpArena);

void ClearFadeOverlayMode() {
    const GuestAddress fade = FadeOverlay();
    Store16(fade + kFadeOverlayModeOffset, uint16_t(Load16(fade + kFadeOverlayModeOffset) & ~kFadeOverlayModeMask));
}
GUEST_ROUTINE_AT(0x82191628, ClearFadeOverlayMode);

GuestAddress StartMovieTask(GuestAddress node, GuestAddress name, int32_t index, GuestAddress doneWord) {
    GuestPtr<MovieTask> task(node);
    Store32(node, image::kMovieTaskDescriptor);
    GuestPtr<MoviePlayer> player(CallRegistered<&platform::OperatorNew>(kMoviePlayerSize));
    if (player) {
        CallRegistered<&render::ConstructMoviePlayer>(player);
        GuestStackFrame frame(sizeof(render::MovieParams));
        GuestPtr<render::MovieParams> settings(frame.Take(sizeof(render::MovieParams), 8));
        std::memset(HostPtr(settings.Address()), 0, sizeof(render::MovieParams));
        settings->sourceKind = kPlayerSettingsCount;
        settings->flags = kPlayerSettingsFlags;
        settings->directory = CallRegistered<&platform::GetDefaultDevicePrefix>();
        CallRegistered<&render::InitMoviePlayer>(player, settings);
    }
    *ActiveMoviePlayer() = player;
    if (player) {
        // Departure: unlike the console, which read past the three names: an
        // index outside them opens nothing, and the player reports finished.
        if (name == 0 && index >= 0 && index < static_cast<int32_t>(std::size(kMovieNames))) name = kMovieNames[index];
        if (name != 0) CallRegistered<&render::PlayMovie>(player, name);
    }
    if (doneWord != 0) Store32(doneWord, node);
    task->doneWord = doneWord;
    task->player = player;
    GuestPtr<TaskNode>(node)->wordC = 1;
    task->half54 = 0;
    task->half56 = 0;
    task->word60 = 0;
    task->stopRequest = 0;
    task->step = 0;
    task->frame = -1;
    CallRegistered<&render::EnsureRenderPassEnded>(Render());
    CallRegistered<&xapi::SendGatedSystemRequestB>();
    return node;
}
GUEST_ROUTINE_AT(0x82191640, StartMovieTask);

void EndMovieFinisher(GuestPtr<MovieFinisherTask> task) {
    const GuestAddress holder = task.Address() + offsetof(MovieFinisherTask, player);
    DeletePlayer(task->player, GuestPtr<GuestPtr<MoviePlayer>>(holder));
    task->player = GuestPtr<MoviePlayer>();
    ResumeAfterMovie();
}
GUEST_ROUTINE_AT(0x82191788, EndMovieFinisher);

GuestAddress SpawnMovieTask(GuestAddress, int32_t index, GuestAddress doneWord, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t nodeWord) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, image::kMovieTaskSpawnName, 0, 0, 0);
    if (!node) return 0;
    GuestPtr<MovieTask>(node.Address())->half54 = static_cast<uint16_t>(nodeWord);
    return StartMovieTask(node.Address(), 0, index, doneWord);
}
GUEST_ROUTINE_AT(0x82191800, SpawnMovieTask);

}  // namespace game::frontend
