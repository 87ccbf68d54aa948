// The receiver is header-only; this file gives the support library its
// meta-object code.
#include "CoreSlotReceiver.h"
