// The system's multibyte to UTF-16 conversion, over glibc's iconv, bounded.
#pragma once

#include <cstdint>
#include <string>

#include "guest/memory.h"

namespace xapi {

// The code page the system's default (code page 0) stands for; 1252 unless
// set otherwise (an iconv name, e.g. "UTF-8"). Host memory.
void SetDefaultCodePage(std::string iconvName);
std::string DefaultCodePage();

// Converts `sourceLength` bytes at `source` (-1: up to and with its
// terminator) in `codePage` (0 the default, 1252, 65001 UTF-8, 20127 ASCII)
// into big-endian UTF-16 units at `destination`. Never writes past
// `destinationUnits` and always terminates when `destinationUnits` is not 0
// (unlike the system, which refuses a text that does not fit): a longer text
// is cut at a whole character. Answers the units written, the terminator
// counted; 0 for an unknown code page, a null buffer or no room. Bytes the
// code page cannot convert become U+FFFD. `flags` is not read.
int32_t MultiByteToWideChar(uint32_t codePage, uint32_t flags, guest::GuestAddress source, int32_t sourceLength,
                            guest::GuestAddress destination, int32_t destinationUnits);

}  // namespace xapi
