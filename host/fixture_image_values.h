// The host-side values of the fixture game's image: the values the game's
// routines read from one named place each where the image gives them no
// address of their own. The fixture keeps them in its image (under marks of
// its own); the program reads them back into those places once the image is
// loaded, as the headless world does.
#pragma once

#include <string>

namespace zuk {

// Fills the named places from the loaded image; false, with the reason, when
// the image carries none of the fixture's values (another title's image: the
// places are left as they are).
bool FillFixtureImageValues(std::string* problem);

// The part of it the headless world fills before the game's boot, once the
// boot's values are in place (it fills the stage's after the boot): the
// selection and result screens', the pose's, the nodes', the ground's and the
// spawned objects' and the trails' values.
void FillFixtureScreenAndFightValues();

// Fills the stage's host-side records (the ground's constants, the stage's
// file tables and arena name, the environment's limits) and the fight's sound
// values from the block the data folder's game image carries; false, with the
// reason, when it holds none (the records are then left as they are).
bool FillStageValues(std::string* problem);

// Fills `g_spawnedImageData`, `g_objectImageData` and `g_objectMathImageData`
// from the fixture's block in the loaded image; false, with the reason, when
// the image holds no such block (the records are then left as they are: every
// spawn creates nothing and says so once).
bool FillSpawnedObjectValues(std::string* problem);

// Fills `g_trailImageData` from the fixture's block in the loaded image;
// false, with the reason, when the image holds no such block or a table it
// names lies outside it (the record is then left as it is: no trail draws).
bool FillTrailValues(std::string* problem);

}  // namespace zuk
