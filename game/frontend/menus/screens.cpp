// The front end's screen manager: the routines screens.h declares are written in
// the files of the menu engine and the menu flow; this file holds none of its own.
#include "game/frontend/menus/screens.h"
