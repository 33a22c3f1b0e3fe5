#include "game/platform/sound/sound_file.h"

#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

GuestPtr<GameFile> FileOf(GuestPtr<GuestPtr<SoundFile>> holder) {
    return GuestPtr<GameFile>((*holder).Address() + offsetof(SoundFile, file));
}

// Written by the first construction; a table already in place is only read.
GuestAddress SoundFileClass() {
    GuestAddress table = ClassTableAddress(PlatformClass::kSoundFile);
    if (Load32(table) != GUEST_ADDRESS_OF(DestroySoundFile))
        WriteClassTable(table, {GUEST_ADDRESS_OF(DestroySoundFile)});
    return table;
}

}  // namespace

void CreateSoundFile(GuestPtr<GuestPtr<SoundFile>> holder) {
    GuestPtr<SoundFile> file(OperatorNew(sizeof(SoundFile)));
    file->classWord = SoundFileClass();
    InitGameFile(GuestPtr<GameFile>(file.Address() + offsetof(SoundFile, file)));
    *holder = file;
}
GUEST_ROUTINE(CreateSoundFile);

GuestAddress DestroySoundFile(GuestPtr<SoundFile> file, uint32_t flags) {
    file->classWord = SoundFileClass();
    GuestPtr<GameFile> gameFile(file.Address() + offsetof(SoundFile, file));
    CloseGameFile(gameFile);
    DestroyGameFile(gameFile);
    if (flags & 1) OperatorDelete(file.Address());
    return file.Address();
}
GUEST_ROUTINE(DestroySoundFile);

void ReleaseSoundFile(GuestPtr<GuestPtr<SoundFile>> holder) {
    CloseGameFile(FileOf(holder));
    CallVirtual<GuestAddress>((*holder).Address(), 0, 1u);
    *holder = nullptr;
}
GUEST_ROUTINE(ReleaseSoundFile);

uint32_t OpenSoundFile(GuestPtr<GuestPtr<SoundFile>> holder, GuestAddress path) {
    if (path == 0) return 0;
    GuestPtr<GameFile> file = FileOf(holder);
    if (file->mode != kGameFileClosed) return 0;
    if (OpenGameFileForRead(file, path)) return 1;
    CloseGameFile(file);
    ZUK_LOG_WARN("sound", "Could not open the sound file {}",
                 std::string_view(reinterpret_cast<const char*>(HostPtr(path)), GuestStrLen(path, 1024)));
    return 0;
}
GUEST_ROUTINE(OpenSoundFile);

void CloseSoundFile(GuestPtr<GuestPtr<SoundFile>> holder) { CloseGameFile(FileOf(holder)); }
GUEST_ROUTINE(CloseSoundFile);

uint32_t ReadSoundFile(GuestPtr<GuestPtr<SoundFile>> holder, GuestAddress buffer, uint32_t length) {
    GuestPtr<GameFile> file = FileOf(holder);
    if (buffer == 0 || file->mode == kGameFileClosed) return 0;
    ReadGameFile(file, buffer, length);
    return 1;
}
GUEST_ROUTINE(ReadSoundFile);

uint32_t ReadSoundFileAsync(GuestPtr<GuestPtr<SoundFile>> holder, GuestAddress buffer, uint32_t length,
                            uint32_t fileOffset) {
    GuestPtr<GameFile> file = FileOf(holder);
    if (buffer == 0 || file->mode == kGameFileClosed) return 0;
    return ReadGameFileAsync(file, buffer, length, fileOffset) ? 1 : 0;
}
GUEST_ROUTINE(ReadSoundFileAsync);

uint32_t IsSoundFileIdle(GuestPtr<GuestPtr<SoundFile>> holder) { return PollGameFileRead(FileOf(holder)) ? 0 : 1; }
GUEST_ROUTINE(IsSoundFileIdle);

}  // namespace game::platform
