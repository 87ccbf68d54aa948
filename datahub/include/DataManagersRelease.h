#pragma once

// The programs' release of the data managers that come after the network
// owner (DataManager::release(), which goes first: no callback arrives after
// it): the room data manager (its callback worker ends while it is still
// published), the groups, friends and login managers, the look-up and update
// managers and the sequence store. The hubs are not released here: they go
// last, after every receiver connected to them.

#include "DataHubExport.h"

namespace datahub {

DATAHUB_EXPORT void releaseDataManagers();

} // namespace datahub
