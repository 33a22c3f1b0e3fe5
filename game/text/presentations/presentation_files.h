// What the presentation screens share in loading their files from archive 3:
// the regions they lay out from named arena 0, the queued reads through the
// shared block's location pairs, and the checks every loaded file passes
// before anything is taken from it.
#pragma once

#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr int32_t kPresentationArchive = 3;
inline constexpr int32_t kPictureLocationPair = 19;
inline constexpr int32_t kTextLocationPair = 21;
inline constexpr uint32_t kPresentationLanguages = 8;

// ---- game-image data named by its role (host memory) -----------------------
struct PresentationFilesImageData {
    // The presentation text file of each language (archive 3); -1: none.
    int32_t textFileByLanguage[kPresentationLanguages] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
inline PresentationFilesImageData g_presentationFilesImageData;

// s raised to the next multiple of 2048 (in 64 bits: a member size near the
// top cannot wrap).
inline uint64_t RoundUp2048(uint64_t s) { return (s + 2047u) & ~uint64_t{2047}; }

// The byte size of member `file` of archive 3 (0 for none).
uint32_t PresentationFileSize(int32_t file);
// The presentation text file of the current language, or -1.
int32_t PresentationTextFile();
// 1 when `end` bytes from the base of named arena 0 lie inside it; a layout
// that does not fit is logged under `screen`.
bool PresentationLayoutFits(uint64_t end, const char* screen);
// Frames of a duration of the game data: trunc((1 / FrameTimeFactor) x t).
int32_t PresentationFrames(float t);

// Queues member `file` of archive 3 into `buffer`, counted into the word at
// `counter`, through location pair `pair` of the shared load words. The
// buffer's first 8 bytes are cleared first: a read that writes nothing leaves
// a header no check accepts. A load that could not start (no task node) is
// logged and counted at once, so nobody waits for it for ever; it installs
// nothing.
void QueuePresentationFile(int32_t pair, int32_t file, GuestAddress buffer, GuestAddress counter,
                           GuestAddress handleOut);

// Entry `index` of the offset table at the start of the loaded `file` (read
// into `buffer`), when the table and the entry lie inside the member and the
// entry holds bytes; else 0 (logged). `size` gets the entry's byte size.
GuestAddress PresentationFileEntry(GuestAddress buffer, int32_t file, int32_t index, uint32_t& size);
// A texture-set holder for entry 0 of the loaded `file`, or 0 when the file
// fails its check.
GuestPtr<render::TextureSetHolder> LoadPresentationPicture(GuestAddress buffer, int32_t file, GuestAddress& pictureSet);
// 1 when the loaded text file (`file`, read into `buffer`) is a text table
// whose offsets and texts lie inside the member; else logged.
bool PresentationTextFileUsable(GuestAddress buffer, int32_t file);

}  // namespace game::text
