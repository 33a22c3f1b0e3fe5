// The stream's file object: a GameFile behind a holder word that the stream
// slot creates, replaces and drops.
#pragma once

#include <cstdint>

#include "game/platform/files/game_file.h"
#include "guest/kit.h"

namespace game::platform {

struct SoundFile {
    be<uint32_t> classWord;  // +0x00  slot 0: the destructor (flags)
    GameFile file;           // +0x04
};
static_assert(offsetof(SoundFile, file) == 4);
static_assert(sizeof(SoundFile) == 0x54);

// Every routine takes the holder word's address.
void CreateSoundFile(GuestPtr<GuestPtr<SoundFile>> holder);
GuestAddress DestroySoundFile(GuestPtr<SoundFile> file, uint32_t flags);  // virtual slot 0
void ReleaseSoundFile(GuestPtr<GuestPtr<SoundFile>> holder);
uint32_t OpenSoundFile(GuestPtr<GuestPtr<SoundFile>> holder, GuestAddress path);
void CloseSoundFile(GuestPtr<GuestPtr<SoundFile>> holder);
uint32_t ReadSoundFile(GuestPtr<GuestPtr<SoundFile>> holder, GuestAddress buffer, uint32_t length);
uint32_t ReadSoundFileAsync(GuestPtr<GuestPtr<SoundFile>> holder, GuestAddress buffer, uint32_t length,
                            uint32_t fileOffset);
uint32_t IsSoundFileIdle(GuestPtr<GuestPtr<SoundFile>> holder);

}  // namespace game::platform
