// Anchor for the Qt half of the test support library; Qt-specific helpers
// (HTTP test server, printers for Qt types) are added beside it.
#include "testsupport/qt/QtWait.h"
