// The set-up of the list and map layout files, whose multi-byte fields are stored
// least-significant byte first.
#pragma once

#include "game/frontend/pages/layout_files.h"
#include "guest/kit.h"

namespace game::frontend {

// Checks a loaded list layout file of `size` bytes, then binds the record to
// it and converts every field once. 1 when bound; 0 when refused: the record
// is left unbound (file word 0), the file untouched, and the refusal logged.
// Also called BindListRecord.
uint32_t SetUpListLayout(GuestPtr<ListLayoutRecord> record, GuestAddress file, uint32_t size);  // guest 0x821367B0
// The same for a map layout file; the record's group word is left at 0.
// Also called BindPageRecord.
uint32_t SetUpMapLayout(GuestPtr<MapPageRecord> record, GuestAddress file, uint32_t size);  // guest 0x82136DC0

}  // namespace game::frontend
