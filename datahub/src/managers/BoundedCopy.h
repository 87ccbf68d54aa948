#pragma once

// The data library copies texts into fixed character arrays through the
// program's one bounded copy (FixedText.h).

#include "FixedText.h"

namespace detail {

using kora::copyBounded;

} // namespace detail
