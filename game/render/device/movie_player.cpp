#include "game/records/image_constants.h"
#include "game/render/device/movie_player.h"

#include <cmath>
#include <cstring>

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/frame_target.h"
#include "standins/audio/xaudio2.h"
#include "standins/crt/format.h"
#include "standins/graphics/d3d.h"
#include "standins/video/video_player.h"

namespace game::render {

namespace {

using render::RenderDeviceWrapper;

constexpr uint32_t kAudioProcessors = 0x30;
constexpr uint32_t kStatusCallbackType = 2;
constexpr uint32_t kMovieFrameState = 2;  // the byte render state saved around a frame

GuestPtr<RenderDeviceWrapper> Wrapper(GuestPtr<MoviePlayer> movie) {
    return GuestPtr<RenderDeviceWrapper>(movie->device.get());
}

GuestPtr<platform::MusicPlayerWatcher> Watcher(GuestPtr<MoviePlayer> movie) {
    return GuestPtr<platform::MusicPlayerWatcher>(movie->musicWatcher.get());
}

bool Failed(uint32_t status) { return static_cast<int32_t>(status) < 0; }

}  // namespace

GuestAddress ConstructMoviePlayer(GuestPtr<MoviePlayer> movie) {
    movie->player = 0;
    movie->device = 0;
    movie->audioEngine = 0;
    movie->ownVoice = 0;
    movie->streamInfo = 0;
    movie->musicWatcher = 0;
    movie->duration = 0.0f;
    movie->position = 0.0f;
    movie->state = 0;
    movie->savedByteState = 0;
    movie->savedStateWord = 0;
    movie->savedDeviceBit = 0;
    std::memset(&movie->parameters, 0, sizeof(MovieParams));
    movie->ready = 0;
    movie->ownsEngine = 0;
    movie->frameStatus = 0;
    CriticalSectionInit(GuestPtr<platform::CriticalSection>(movie.Address() + offsetof(MoviePlayer, lock)));
    movie->savedPresentInterval = 2;
    std::memset(&movie->createParams, 0, sizeof(MovieCreateParams));
    return movie.Address();
}
GUEST_ROUTINE_AT(0x822CAD78, ConstructMoviePlayer);

uint32_t InitMoviePlayer(GuestPtr<MoviePlayer> movie, GuestPtr<MovieParams> params) {
    if (movie->ready) return 0;
    std::memset(&movie->parameters, 0, sizeof(MovieParams));
    if (params) movie->parameters = *params;
    else movie->parameters.sourceKind = 1;
    bool borrowed = false;
    if (platform::GetAudioDevice() != 0) {
        movie->audioEngine = platform::GetAudioEngine();
        movie->musicWatcher = platform::GetMusicPlayerWatcher();
        borrowed = movie->audioEngine != 0u;
    }
    // Departure: an engine made here by an earlier call whose voice failed is used again
    // and given its voice now: the console took it for a borrowed one, never
    // made its voice (the movie was silent) and never released it (a
    // deliberate difference).
    if (!borrowed && movie->ownVoice == 0u) {
        if (movie->audioEngine == 0u &&
            Failed(xaudio::XAudio2Create(movie.Address() + offsetof(MoviePlayer, audioEngine), 0, kAudioProcessors)))
            return 0;
        if (Failed(CallVirtual<uint32_t>(movie->audioEngine, xaudio::slot::kCreateMasteringVoice,
                                         movie.Address() + static_cast<uint32_t>(offsetof(MoviePlayer, ownVoice)), 0u,
                                         0u, 0u, 0u, 0u)))
            return 0;
        movie->ownsEngine = 1;
    }
    GuestPtr<render::GraphicsRoot> root = render::GraphicsRootRecord();
    movie->device = root ? root->wrapper.Address() : 0;
    if (movie->device == 0u) return 0;
    movie->ready = 1;
    return 1;
}
GUEST_ROUTINE_AT(0x822CAE68, InitMoviePlayer);

uint32_t GetMovieStatusCode(GuestPtr<MoviePlayer> movie) {
    // Departure: the console indexed its eight-entry table with any state word; the
    // states it sets are 0..7, so a word past them answers 0 (a deliberate difference).
    uint32_t state = movie->state;
    return state < 8 ? Load32(image::kMovieStatusTable + 4 * state) : 0;
}
GUEST_ROUTINE_AT(0x822CAF80, GetMovieStatusCode);

void CloseMovie(GuestPtr<MoviePlayer> movie) {
    if (!movie->ready) return;
    if (uint32_t player = movie->player) {
        render::SetPresentInterval(Wrapper(movie), movie->savedPresentInterval);
        CallVirtual<uint32_t>(player, video::slot::kRelease);
        movie->player = 0;
        render::ReleaseTargetSurfaces(render::FrameTargetObject());
    }
    if (!(movie->parameters.flags & kMoviePlayerFlagLeaveMusic)) {
        if (GuestPtr<platform::MusicPlayerWatcher> watcher = Watcher(movie); watcher && IsMusicPlayerHeld(watcher))
            ReleaseMusicPlayer(watcher);
    }
    movie->state = 0;
}
GUEST_ROUTINE_AT(0x822CB390, CloseMovie);

uint32_t RequestMovieStop(GuestPtr<MoviePlayer> movie) {
    if (movie->player == 0u || movie->state != 3u) return 0;
    return CallVirtual<uint32_t>(movie->player, video::slot::kStop, 0u) == 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822CB430, RequestMovieStop);

void UpdateMovieFrame(GuestPtr<MoviePlayer> movie) {
    if (movie->player == 0u) return;
    if (movie->state == 7u) {
        CloseMovie(movie);
        return;
    }
    SaveMovieRenderState(movie);
    GuestAddress status = movie.Address() + offsetof(MoviePlayer, frameStatus);
    while (CallVirtual<uint32_t>(movie->player, video::slot::kRenderNextFrame, 1u, status) == video::kRenderAgain) {}
    RestoreMovieRenderState(movie);
}
GUEST_ROUTINE_AT(0x822CB488, UpdateMovieFrame);

void ShutdownMoviePlayer(GuestPtr<MoviePlayer> movie) {
    CloseMovie(movie);
    if (movie->ownsEngine) {
        if (uint32_t voice = movie->ownVoice) {
            CallVirtual<void>(voice, xaudio::slot::kDestroyVoice);
            movie->ownVoice = 0;
        }
        if (uint32_t engine = movie->audioEngine) {
            CallVirtual<uint32_t>(engine, xaudio::slot::kRelease);
            movie->audioEngine = 0;
        }
    }
    movie->musicWatcher = 0;
    CriticalSectionRelease(GuestPtr<platform::CriticalSection>(movie.Address() + offsetof(MoviePlayer, lock)));
    movie->ready = 0;
}
GUEST_ROUTINE_AT(0x822CB5F0, ShutdownMoviePlayer);

uint32_t PlayMovie(GuestPtr<MoviePlayer> movie, GuestAddress name) {
    if (name == 0 || !movie->ready) return 0;
    CloseMovie(movie);
    FillMovieCreateParams(movie);
    GuestStackFrame frame(kMoviePathCapacity);
    GuestAddress path = frame.Take(kMoviePathCapacity);
    if (movie->createParams.words[0] == 1u) {
        BuildMoviePath(movie, path, kMoviePathCapacity, movie->parameters.directory, name);
        movie->createParams.words[8] = path;
    }
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(movie);
    if (wrapper->device == 0u) return 0;
    movie->savedPresentInterval = wrapper->presentInterval.get();
    if (video::CreatePlayer(wrapper->device, movie->audioEngine, movie.Address() + offsetof(MoviePlayer, createParams),
                            movie.Address()) != 0)
        return 0;
    uint32_t flags = movie->parameters.flags;
    if (!(flags & (kMoviePlayerFlagKeepMusic | kMoviePlayerFlagLeaveMusic))) {
        if (GuestPtr<platform::MusicPlayerWatcher> watcher = Watcher(movie); watcher && !IsMusicPlayerHeld(watcher))
            TakeMusicPlayer(watcher);
    }
    render::SetPresentInterval(wrapper, 2);
    SetMovieOutputRect(movie);
    CallVirtual<uint32_t>(movie->player, video::slot::kSetCallback, kStatusCallbackType,
                          GUEST_ADDRESS_OF(OnMoviePlayerStatus), movie.Address());
    CallVirtual<uint32_t>(movie->player, video::slot::kGetStreamInfo,
                          movie.Address() + static_cast<uint32_t>(offsetof(MoviePlayer, streamInfo)));
    movie->state = 3;
    return 1;
}
GUEST_ROUTINE_AT(0x822CB688, PlayMovie);

void BuildMoviePath(GuestPtr<MoviePlayer> movie, GuestAddress destination, uint32_t capacity, GuestAddress directory,
                    GuestAddress name) {
    if (directory == 0 || name == 0 || g_movieImageData.pathFormat == 0) return;
    size_t length = GuestStrLen(directory, capacity) + GuestStrLen(name, capacity);
    if (length + 2 >= capacity) return;
    uint32_t written = crt::sprintf(destination, capacity, g_movieImageData.pathFormat, directory, name);
    for (uint32_t i = 0; i < written && i < capacity; ++i)
        if (Load8(destination + i) == '/') Store8(destination + i, '\\');
}
GUEST_ROUTINE(BuildMoviePath);

void FillMovieCreateParams(GuestPtr<MoviePlayer> movie) {
    MovieParams& p = movie->parameters;
    be<uint32_t>* c = movie->createParams.words;
    uint32_t kind = p.sourceKind;
    if (kind == 0) {
        p.sourceKind = 1;
        kind = 1;
    }
    if (kind == 1 || kind == 3) c[0] = kind;
    if (p.flags & kMoviePlayerFlagKeepMusic) p.flags = p.flags & ~kMoviePlayerFlagLeaveMusic;
    c[6] = p.playerValues[0].get();
    c[7] = p.playerValues[1].get();
    uint32_t flags = p.flags & ~kMoviePlayerFlagLeaveMusic;
    c[1] = flags < 16 ? flags : 0;
    if (c[0] == 1u) {
        c[9] = p.fileValues[0].get();
        c[10] = p.fileValues[1].get();
        c[11] = p.fileValues[2].get();
    } else if (c[0] == 3u) {
        c[8] = p.sourceValues[0].get();
        c[9] = p.sourceValues[1].get();
    }
    if (p.flags & kMoviePlayerFlagExtra)
        for (uint32_t i = 0; i < 4; ++i) c[2 + i] = p.extraBytes[i];
}
GUEST_ROUTINE(FillMovieCreateParams);

void SaveMovieRenderState(GuestPtr<MoviePlayer> movie) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(movie);
    if (wrapper->device == 0u) return;
    movie->savedDeviceBit = d3d::D3DGetDeviceStateBit(wrapper->device);
    movie->savedByteState = wrapper->byteStates[kMovieFrameState];
    movie->savedStateWord = wrapper->cullMode.get();
}
GUEST_ROUTINE(SaveMovieRenderState);

void RestoreMovieRenderState(GuestPtr<MoviePlayer> movie) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(movie);
    if (wrapper->device == 0u) return;
    d3d::D3DSetDeviceStateBit(wrapper->device, movie->savedDeviceBit);
    render::SetCachedRenderState(wrapper, kMovieFrameState, movie->savedByteState);
    render::SetCullMode(wrapper, movie->savedStateWord);
    render::ReleaseTargetSurfaces(render::FrameTargetObject());
}
GUEST_ROUTINE(RestoreMovieRenderState);

void SetMovieOutputRect(GuestPtr<MoviePlayer> movie) {
    if (movie->player == 0u) return;
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(movie);
    GuestStackFrame frame(24);
    GuestAddress rect = frame.Take(16);
    uint32_t left = 160, top = 90, right = 1120, bottom = 630;
    if (wrapper->widescreen) {
        GuestAddress size = frame.Take(8);
        render::GetBackBufferSizeF(size, wrapper);
        left = 0;
        top = 0;
        right = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(LoadFloat(size))));
        bottom = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(LoadFloat(size + 4))));
    }
    Store32(rect, left);
    Store32(rect + 4, top);
    Store32(rect + 8, right);
    Store32(rect + 12, bottom);
    video::SetPlayerOutputRect(movie->player, rect);
}
GUEST_ROUTINE(SetMovieOutputRect);

void UpdateMovieDuration(GuestPtr<MoviePlayer> movie) {
    uint32_t info = movie->streamInfo;
    if (info == 0) return;
    GuestStackFrame frame(32);
    GuestAddress length = frame.Take(16);
    GuestAddress format = frame.Take(16);
    CallVirtual<uint32_t>(info, video::slot::kLengthRecord, length, 0u);
    CallVirtual<uint32_t>(info, video::slot::kFormatRecord, format);
    movie->duration = static_cast<float>(static_cast<double>(Load64(length + 8)) /
                                         static_cast<double>(static_cast<float>(Load32(format + 12))));
}
GUEST_ROUTINE(UpdateMovieDuration);

void OnMoviePlayerStatus(GuestPtr<MoviePlayer> movie) {
    if (!movie || movie->player == 0u) return;
    GuestStackFrame frame(8);
    GuestAddress out = frame.Take(8);
    if (video::GetPlayerStatus(movie->player, out) != 0) return;
    uint32_t status = Load32(out);
    if (status < 1 || status > 7) return;
    static constexpr uint32_t kStateOf[8] = {0, 0, 1, 3, 4, 5, 6, 7};
    movie->state = kStateOf[status];
    if (status == 7) return;
    UpdateMovieDuration(movie);
    movie->position = g_movieImageData.positionScale * static_cast<float>(Load32(out + 4));
}
GUEST_ROUTINE(OnMoviePlayerStatus);

}  // namespace game::render
