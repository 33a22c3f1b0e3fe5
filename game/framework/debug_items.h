// The debug item list lives with the debug text layer.
#pragma once

#include "game/framework/debugtext/debug_text.h"
