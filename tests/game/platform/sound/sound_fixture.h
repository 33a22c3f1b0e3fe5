// The sound engine's tests: a fresh audio library rendered on demand, shared
// data references over bytes in guest memory, and a data folder for streams.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "game/platform/sound/shared_buffer.h"
#include "runtime/vfs.h"
#include "standins/audio/control.h"
#include "standins/xapi/file.h"
#include "standins/xapi/notify.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/sound_files.h"

class SoundTest : public guest::testing::GuestTest {
protected:
    using GuestAddress = guest::GuestAddress;

protected:
    static constexpr GuestAddress kReleaseData = 0x2F800000;
    static constexpr GuestAddress kDestroyStorage = 0x2F800004;

    SoundTest() {
        xaudio::ResetLibrary();
        xaudio::SetLiveOutput(false);
        xapi::ResetMusicPlayerRequests();
        storageClass_ = PlaceVtable({kReleaseData, kDestroyStorage});
    }
    ~SoundTest() override {
        xaudio::ResetLibrary();
        xapi::SetOverlappedReadPolls(1);
        if (!top_.empty()) {
            zuk::vfs::ClearDevices();
            std::error_code ec;
            std::filesystem::remove_all(top_, ec);
        }
    }

    // A reference to a copy of `bytes` whose storage counts `references`.
    guest::GuestPtr<game::platform::SharedBuffer> Shared(const sound_files::Bytes& bytes, int32_t references = 2) {
        GuestAddress data = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        guest::GuestPtr<game::platform::SharedBufferStorage> storage(
            Alloc(sizeof(game::platform::SharedBufferStorage)));
        storage->classWord = storageClass_;
        storage->elementSize = 1;
        storage->refCount = references;
        storage->elementCount = static_cast<uint32_t>(bytes.size());
        guest::GuestPtr<game::platform::SharedBuffer> ref(Alloc(sizeof(game::platform::SharedBuffer)));
        ref->begin = data;
        ref->data = data;
        ref->end = data + static_cast<uint32_t>(bytes.size());
        ref->storage = storage;
        return ref;
    }

    // A host data folder mounted as "game:"; returns the guest path of the file written.
    GuestAddress WriteGameFile(const std::string& name, const sound_files::Bytes& bytes) {
        if (top_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "sound_test_XXXXXX").string();
            top_ = mkdtemp(pattern.data());
            zuk::vfs::SetDeviceRoot("game", top_);
        }
        std::ofstream(top_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return PlaceString(name);
    }

    GuestAddress storageClass_ = 0;
    std::filesystem::path top_;
};
