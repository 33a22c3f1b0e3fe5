// The debug text layer lives in its own folder.
#pragma once

#include "game/framework/debugtext/debug_text.h"
