// The audio device, the request queue, the music-player watcher, the sound
// file holder and shared data references.
#include <thread>

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/sound_file.h"
#include "sound_fixture.h"
#include "standins/crt/heap.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game::platform;
using game::platform::SharedBuffer;
using game::platform::SharedBufferStorage;
using guest::testing::FakeRoutine;

class SoundDeviceTest : public SoundTest {};

TEST_F(SoundDeviceTest, SharedReferencesCountAndReleaseAtZero) {
    FakeRoutine<void(GuestAddress)> release(kReleaseData);
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> destroy(kDestroyStorage);
    GuestPtr<SharedBuffer> a = Shared({1, 2, 3, 4, 5}, 1);
    GuestPtr<SharedBuffer> b(Alloc(sizeof(SharedBuffer)));
    game::platform::CopyArrayHeader(b, a);
    EXPECT_EQ(b->data, a->data.get());
    EXPECT_EQ(b->end, a->data + 5);
    EXPECT_EQ(a->storage->refCount, 2);
    game::platform::ReleaseRefCountedA(a);
    EXPECT_EQ(a->storage, nullptr);
    EXPECT_EQ(a->data, 0u);
    EXPECT_EQ(release.callCount(), 0u);
    GuestAddress storage = b->storage.Address();
    game::platform::ReleaseRefCountedA(b);
    ASSERT_EQ(release.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release.calls()[0]), storage);
    ASSERT_EQ(destroy.callCount(), 1u);
    EXPECT_EQ(std::get<1>(destroy.calls()[0]), 1u);
    game::platform::ReleaseRefCountedA(b);  // empty: left alone
    EXPECT_EQ(release.callCount(), 1u);
}

TEST_F(SoundDeviceTest, TheDeviceKeepsTheFirstQualifyingDetailsAndMastersOnDeviceZero) {
    struct Case {
        const char* name;
        std::vector<xaudio::DeviceEntry> devices;
        uint16_t keptChannels;
        char16_t keptName;
    } cases[] = {
        {"third of three", {{u"A", 0, 0}, {u"B", 9, 0}, {u"C", 2, 0x3}}, 2, u'C'},
        {"none qualifies", {{u"A", 0, 0}, {u"B", 9, 0}}, 9, u'B'},
        {"5.1 first", {{u"A", 6, 0x3F}, {u"B", 2, 0x3}}, 6, u'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xaudio::SetDevices(c.devices);
        CreateAudioDevice();
        GuestPtr<AudioDevice> device(GetAudioDevice());
        ASSERT_TRUE(device);
        EXPECT_EQ(OpenAudioDevice(device), 1u);
        EXPECT_EQ(device->details.OutputFormat.nChannels, c.keptChannels);
        EXPECT_EQ(device->details.DisplayName[0], c.keptName);
        EXPECT_EQ(device->open, 1u);
        EXPECT_EQ(GetAudioEngine(), device->engine.get());
        uint32_t first = c.devices[0].channels;
        EXPECT_EQ(xaudio::MasterChannels(device->engine), first >= 1 && first <= 8 ? first : 2u);
        EXPECT_TRUE(GetMusicPlayerWatcher() != 0);
        EXPECT_EQ(CloseAudioDevice(device), 1u);
        EXPECT_EQ(CloseAudioDevice(device), 1u);
        EXPECT_EQ(device->engine, 0u);
        EXPECT_EQ(device->watcher, nullptr);
        DestroyAudioDevice();
        EXPECT_EQ(GetAudioDevice(), 0u);
        EXPECT_EQ(xaudio::LiveEngineCount(), 0u);
    }
    DestroyAudioDevice();  // none: nothing happens
}

TEST_F(SoundDeviceTest, OpenFailuresLeaveTheDeviceClosed) {
    CreateAudioDevice();
    GuestAddress first = GetAudioDevice();
    CreateAudioDevice();
    EXPECT_EQ(GetAudioDevice(), first);
    GuestPtr<AudioDevice> device(first);
    xaudio::FailNext(xaudio::Operation::kCreate, 0x88960001);
    EXPECT_EQ(OpenAudioDevice(device), 0u);
    EXPECT_EQ(device->engine, 0u);
    xaudio::FailNext(xaudio::Operation::kCreateMasteringVoice, 0x88960001);
    EXPECT_EQ(OpenAudioDevice(device), 0u);
    EXPECT_EQ(device->engine, 0u);
    EXPECT_EQ(device->watcher, nullptr);
    EXPECT_EQ(device->open, 0u);
    EXPECT_EQ(xaudio::LiveEngineCount(), 0u);
    DestroyAudioDevice();
}

TEST_F(SoundDeviceTest, RequestsComeOutInPostingOrderAndTheStorageGoesWithTheQueue) {
    uint32_t blocks = crt::GetHeapStats().blocksInUse;
    GuestPtr<SoundRequestQueue> queue(Alloc(sizeof(SoundRequestQueue)));
    ConstructSoundRequestQueue(queue);
    EXPECT_EQ(queue->current.sound, 0xFFFF);
    EXPECT_EQ(queue->current.voice, 0xFFFFFFFFu);
    EXPECT_EQ(IsSoundRequestQueueEmpty(queue), 1u);
    GuestPtr<SoundRequest> request(Alloc(sizeof(SoundRequest)));
    // More than the first storage holds, popped part-way so the ring wraps while it grows.
    std::vector<uint32_t> popped;
    for (uint32_t i = 0; i < 40; ++i) {
        request->kind = static_cast<uint8_t>(i % 14);
        request->voice = i;
        PostSoundRequest(queue, request);
        if (i % 3 == 0) popped.push_back(GuestPtr<SoundRequest>(PopSoundRequest(queue))->voice);
    }
    while (!IsSoundRequestQueueEmpty(queue)) popped.push_back(GuestPtr<SoundRequest>(PopSoundRequest(queue))->voice);
    ASSERT_EQ(popped.size(), 40u);
    for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(popped[i], i);
    EXPECT_EQ(GuestPtr<SoundRequest>(PopSoundRequest(queue))->voice, 39u);  // empty: current unchanged
    DestroySoundRequestQueue(queue);
    EXPECT_EQ(queue->fifo.storage, nullptr);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);
}

TEST_F(SoundDeviceTest, PostsFromTwoThreadsKeepEachThreadsOrder) {
    GuestPtr<SoundRequestQueue> queue(Alloc(sizeof(SoundRequestQueue)));
    ConstructSoundRequestQueue(queue);
    constexpr uint32_t kEach = 2000;
    auto poster = [&](uint32_t thread) {
        GuestContext context{};
        context.r1 = 0x2FE00000 - thread * 0x10000;
        ScopedContextBinding binding(context);
        GuestStackFrame frame(sizeof(SoundRequest));
        GuestPtr<SoundRequest> request = frame.Alloc<SoundRequest>();
        for (uint32_t i = 0; i < kEach; ++i) {
            request->kind = static_cast<uint8_t>(thread);
            request->voice = i;
            PostSoundRequest(queue, request);
        }
    };
    std::thread a(poster, 1), b(poster, 2);
    uint32_t next[3] = {0, 0, 0};
    uint32_t total = 0;
    while (total < 2 * kEach) {
        if (IsSoundRequestQueueEmpty(queue)) continue;
        GuestPtr<SoundRequest> r(PopSoundRequest(queue));
        ASSERT_TRUE(r->kind == 1 || r->kind == 2);
        EXPECT_EQ(r->voice, next[r->kind]);
        next[r->kind] = r->voice + 1;
        ++total;
    }
    a.join();
    b.join();
    EXPECT_EQ(IsSoundRequestQueueEmpty(queue), 1u);
    DestroySoundRequestQueue(queue);
}

TEST_F(SoundDeviceTest, TheWatcherFollowsThePlayerWhileTheGameDoesNotHoldIt) {
    GuestPtr<MusicPlayerWatcher> watcher(Alloc(sizeof(MusicPlayerWatcher)));
    ConstructMusicPlayerWatcher(watcher);
    PollMusicPlayerWatcher(watcher);  // not open: nothing
    ASSERT_EQ(OpenMusicPlayerWatcher(watcher), 1u);
    EXPECT_EQ(OpenMusicPlayerWatcher(watcher), 0u);
    EXPECT_EQ(watcher->userMusicActive, 0u);  // the title holds playback
    PollMusicPlayerWatcher(watcher);          // nothing pending
    EXPECT_EQ(watcher->userMusicActive, 0u);
    struct Step {
        uint32_t id, parameter;
        uint8_t expected;
    } steps[] = {{xapi::kNotifyPlaybackControllerChanged, 0, 1},
                 {0x0A000001, 1, 1},  // another notification of the area: dropped
                 {xapi::kNotifyPlaybackControllerChanged, 1, 0}};
    for (const Step& s : steps) {
        xapi::PostNotification(s.id, s.parameter);
        PollMusicPlayerWatcher(watcher);
        EXPECT_EQ(watcher->userMusicActive, s.expected) << std::hex << s.id;
    }
    EXPECT_EQ(ReleaseMusicPlayer(watcher), 0u);
    EXPECT_EQ(TakeMusicPlayer(watcher), 1u);
    EXPECT_EQ(TakeMusicPlayer(watcher), 0u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().takes, 1u);
    xapi::PostNotification(xapi::kNotifyPlaybackControllerChanged, 0);
    PollMusicPlayerWatcher(watcher);
    EXPECT_EQ(watcher->userMusicActive, 0u);
    EXPECT_EQ(ReleaseMusicPlayer(watcher), 1u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().returns, 1u);
    uint32_t handles = xapi::OpenHandleCount();
    DestroyMusicPlayerWatcher(watcher);
    EXPECT_EQ(watcher->closed, 1u);
    EXPECT_EQ(watcher->listener, 0u);
    EXPECT_EQ(xapi::OpenHandleCount(), handles - 1);
}

TEST_F(SoundDeviceTest, SoundFilesOpenOnceReadOnlyIntoABufferAndRelease) {
    GuestAddress path = WriteGameFile("Music.bin", sound_files::Bytes(4096, 7));
    GuestPtr<GuestPtr<SoundFile>> holder(Alloc(4));
    CreateSoundFile(holder);
    ASSERT_TRUE(*holder);
    EXPECT_EQ(ReadSoundFile(holder, Alloc(2048), 2048), 0u);  // not open
    EXPECT_EQ(OpenSoundFile(holder, path), 1u);
    EXPECT_EQ(OpenSoundFile(holder, path), 0u);
    EXPECT_EQ((*holder)->file.mode, kGameFileRead);
    EXPECT_EQ(ReadSoundFile(holder, 0, 2048), 0u);
    GuestAddress buffer = Alloc(2048);
    EXPECT_EQ(ReadSoundFile(holder, buffer, 2048), 1u);
    EXPECT_EQ(Load8(buffer + 100), 7u);
    EXPECT_EQ(IsSoundFileIdle(holder), 1u);
    {
        guest::testing::LogCapture log("sound");
        GuestPtr<GuestPtr<SoundFile>> other(Alloc(4));
        CreateSoundFile(other);
        EXPECT_EQ(OpenSoundFile(other, PlaceString("Missing.bin")), 0u);
        ASSERT_EQ(log.CategoryLines().size(), 1u);
        EXPECT_NE(log.CategoryLines()[0].text.find("Missing.bin"), std::string::npos);
        ReleaseSoundFile(other);
    }
    ReleaseSoundFile(holder);
    EXPECT_EQ(*holder, nullptr);
}
