#pragma once
// Moved to the runtime layer; kept so window-layer code includes it as before.
#include "base/InputState.h"
