#pragma once

// LumoPushButton5 is declared beside LumoPushButton, with which it shares its
// state names.
#include "LumoPushButton.h"
