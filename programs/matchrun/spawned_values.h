// The spawned effect objects' host-side values of the headless fight: the
// type table, the style and colour tables and the objects' constants, which
// the fixture game keeps in its image, read back into the game's records.
#pragma once

#include <string>

namespace matchrun {

// Fills `g_spawnedImageData`, `g_objectImageData` and `g_objectMathImageData` from the fixture's
// block in the loaded image; false, with the reason, when the image holds no
// such block (the records are then left as they are: every spawn creates
// nothing and says so once).
bool FillSpawnedObjectValues(std::string* problem);

}  // namespace matchrun
