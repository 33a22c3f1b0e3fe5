// Loading the presentations' files from archive 3.
#include "game/text/presentations/presentation_files.h"

#include <algorithm>

#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::text {

uint32_t PresentationFileSize(int32_t file) {
    return file < 0 ? 0u : CallRegistered<&platform::GetArchiveMemberSize>(kPresentationArchive, file);
}

int32_t PresentationTextFile() {
    const int32_t language = flow::GetGameState()->textLanguage;
    if (language < 0 || static_cast<uint32_t>(language) >= kPresentationLanguages) return -1;
    return g_presentationFilesImageData.textFileByLanguage[language];
}

bool PresentationLayoutFits(uint64_t end, const char* screen) {
    const GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(0);
    const int32_t capacity = arena->capacity;
    if (arena->base != 0u && capacity >= 0 && end <= static_cast<uint64_t>(capacity)) return true;
    ZUK_LOG_WARN("io", "{}: its files need {} bytes, arena 0 has {}: nothing is loaded", screen, end, capacity);
    return false;
}

int32_t PresentationFrames(float t) {
    const float perFrame = 1.0f / input::PadTime()->frameStepFactor;
    return ConvertToS32Saturating(static_cast<double>(perFrame * t));
}

void QueuePresentationFile(int32_t pair, int32_t file, GuestAddress buffer, GuestAddress counter,
                           GuestAddress handleOut) {
    const uint32_t size = PresentationFileSize(file);
    // Only the bytes the file's own region holds are cleared.
    const uint32_t clear = static_cast<uint32_t>(std::min<uint64_t>(8, RoundUp2048(size)));
    for (uint32_t i = 0; i < clear; ++i) Store8(buffer + i, 0xFF);
    // A handle word of the caller's, or one on the guest stack: its word
    // tells whether the load started.
    GuestStackFrame frame(16);
    const GuestAddress handle = handleOut != 0 ? handleOut : frame.Take(8, 8);
    Store64(handle, 0);
    const GuestPtr<TextGlobals> t = TextState();
    bool started = false;
    if (file >= 0 && size != 0) {
        CallRegistered<&framework::SpawnCountedFileLoadTask>(
            static_cast<int32_t>(uint32_t{t->sharedLoadWords[2 * pair]}), kPresentationArchive, file, buffer, counter,
            handle, 2, 2u, 0, 0, uint32_t{t->sharedLoadWords[2 * pair + 1]});
        started = Load64(handle) != 0;
    }
    if (!started) {
        // Departure: unlike the console, whose counter then stayed 0 for ever, the file
        // counts as arrived; its checks then refuse it.
        ZUK_LOG_WARN("io", "presentation file {} of archive 3 ({} bytes) could not be loaded", file, size);
        Store32(counter, Load32(counter) + 1);
    }
}

GuestAddress PresentationFileEntry(GuestAddress buffer, int32_t file, int32_t index, uint32_t& size) {
    size = 0;
    framework::OffsetTableEntry entry;
    const uint32_t fileSize = PresentationFileSize(file);
    const framework::OffsetTableStatus status = framework::LocateOffsetTableEntry(buffer, fileSize, index, entry);
    if (status != framework::OffsetTableStatus::kOk || entry.size == 0) {
        ZUK_LOG_WARN("io", "presentation file {} ({} bytes): entry {} lies outside it or is empty; not used", file,
                     fileSize, index);
        return 0;
    }
    size = entry.size;
    return entry.address;
}

GuestPtr<render::TextureSetHolder> LoadPresentationPicture(GuestAddress buffer, int32_t file,
                                                           GuestAddress& pictureSet) {
    uint32_t size = 0;
    pictureSet = PresentationFileEntry(buffer, file, 0, size);
    if (pictureSet == 0) return GuestPtr<render::TextureSetHolder>(nullptr);
    return CallRegistered<&render::LoadTextureSet>(pictureSet, size);
}

bool PresentationTextFileUsable(GuestAddress buffer, int32_t file) {
    const uint32_t size = PresentationFileSize(file);
    if (file < 0 || size == 0) return false;
    if (const char* why = CheckTextTable(buffer, size)) {
        ZUK_LOG_WARN("io", "presentation text file {} ({} bytes) refused: {}", file, size, why);
        return false;
    }
    return true;
}

}  // namespace game::text
