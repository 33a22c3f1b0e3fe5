// The text tables: every text the player reads, found by its TextId and the
// current language in tables of the game's text files, and the buffer sizes
// of the multi-line text drawing (its routines are in text_lines.h).
//
// A TextId holds the table's kind in its top byte and the 1-based entry in
// its low 16 bits; 0xFFFFFFFF names the special text. Tables are read in
// place, little-endian, from the file buffers that loaded them: the grid only
// keeps their addresses (and the end of the block each one was checked
// against).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/text.h"
#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::text {

// ---- guest records ----------------------------------------------------------

inline constexpr uint32_t kTextRowCount = 9;    // languages 0..7 and the shared row
inline constexpr uint32_t kTextKindCount = 18;  // kinds 0..17
inline constexpr uint32_t kSharedTextRow = 8;
inline constexpr uint32_t kSpecialTextId = 0xFFFFFFFF;
inline constexpr uint32_t kTextFallbackSize = 64;
inline constexpr uint32_t kSharedLoadWordCount = 46;
// A string list is scanned at most this far.
inline constexpr uint32_t kStringListScanLimit = 0x10000;
inline constexpr uint32_t kListEndMarkerSize = 6;

// The text module's globals, in the text data page (no place in the image is
// known for them).
struct TextGlobals {
    be<uint32_t> grid[kTextRowCount][kTextKindCount];      // +0x000  table addresses, 0 = empty
    be<uint32_t> tableEnd[kTextRowCount][kTextKindCount];  // +0x288  end of the checked block; 0 = built in
    uint8_t pad_510[4];                                    // +0x510
    uint8_t emptyText[4];                                  // +0x514  the constant empty text
    char fallback[kTextFallbackSize];                      // +0x518  written by every failed lookup
    be<float> lineHeight;                                  // +0x558  of the multi-line drawing
    be<uint32_t> sharedLoadWords[kSharedLoadWordCount];    // +0x55C  cleared by ResetTextGlobals
    uint8_t pad_614[12];                                   // +0x614
};
static_assert(offsetof(TextGlobals, tableEnd) == 0x288);
static_assert(offsetof(TextGlobals, emptyText) == 0x514 && offsetof(TextGlobals, fallback) == 0x518);
static_assert(offsetof(TextGlobals, lineHeight) == 0x558 && offsetof(TextGlobals, sharedLoadWords) == 0x55C);
static_assert(sizeof(TextGlobals) == 0x620);

inline constexpr GuestAddress kTextGlobalsAddress = kTextDataPage;
inline GuestPtr<TextGlobals> TextState() { return GuestPtr<TextGlobals>(kTextGlobalsAddress); }
// The word holding the text id 0xFFFFFFFF gives (0 until SetSpecialText).
inline constexpr GuestAddress kSpecialTextAddress = 0x82557E08;

// The header of a TextTable as it lies in a file (little-endian words).
inline constexpr uint32_t kTextTableHeaderSize = 8;
inline constexpr uint32_t kSixLanguageTableCode = 16;

// ---- game-image data named by its role (host memory) -----------------------
// Filled by the image loader or by tests.
struct TextImageData {
    GuestAddress systemTextTable = 0;  // the built-in TextTable (little-endian, in the image)
    GuestAddress fileIdTable = 0;      // the per-language file ids, rows of nine words
    uint32_t fileIdRows = 0;           // rows the image's table has
    uint8_t listEndMarker[kListEndMarkerSize] = {};
    float defaultLineHeight = 0.0f;  // stored by ResetTextLineHeight
    float centringFactor = 0.0f;     // F of DrawTextLinesCentred
};
inline TextImageData g_textImageData;

// ---- text tables --------------------------------------------------------------

// Clears the 46 shared load words.
void ResetTextGlobals();  // guest 0x820E2460
// The text of `id` in `language`: the language's table of the id's kind, else
// the shared row's (language 2 reads a six-language table's variant 1 there);
// the empty text when neither holds a table, the fallback buffer when the
// table has no such entry.
GuestAddress LookupText(uint32_t id, int32_t language);  // guest 0x820E68B8
// Entry `index` (1-based) of `table` in `language`; the fallback buffer
// holding the empty text when there is none.
GuestAddress GetTableText(int32_t index, GuestAddress table, int32_t language);
// GetTextKind13: in the text door (game/doors/text.h), which lower rooms call it through.

// Why the `size` bytes at `table` are no TextTable (a text saying what is
// wrong), or 0 when every offset and every string lies inside them.
const char* CheckTextTable(GuestAddress table, uint32_t size);
// Puts `table` in slot (row, kind). `size` is the byte size of the loaded
// block the table starts; 0 marks a table of the image, taken unchecked.
void SetTextTable(uint32_t kind, GuestAddress table, uint32_t row, uint32_t size);  // guest 0x820E6B50
// Empties kinds 1..17 of every row and puts the built-in table in the shared
// row's kind 0.
void InitTextTables();  // guest 0x820E6B70
// Installs the ten tables of the main text file (`size` bytes at `block`) in
// the current language's row. Also called InstallTextFile.
void InstallMainTextTables(GuestAddress block, uint32_t size);  // guest 0x820E6BC0
// Stores the text id 0xFFFFFFFF gives; answers it.
GuestAddress SetSpecialText(GuestAddress text);
// The file number of a text category in a language.
uint32_t GetPackedTableWord(uint32_t category, int32_t language);  // guest 0x820E6878
// The 1-based number of the string of the list in which the end marker
// begins; 0 when there is none.
int32_t MatchTextTag(GuestAddress list);  // guest 0x820E69F8
// The start of string n + 1 of the list; the list itself for n <= 0 or when
// the list is shorter.
GuestAddress SkipPackedStrings(GuestAddress list, int32_t n);  // guest 0x820E6AA8

// ---- multi-line text ------------------------------------------------------------

inline constexpr uint32_t kTextLineBufferSize = 8192;
inline constexpr uint32_t kTextLineTableSize = 32;

}  // namespace game::text
