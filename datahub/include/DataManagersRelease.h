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

// What the managers hold for the signed-in user goes at a log-out (the
// friends and the profile, the groups, the sequence numbers of the user's
// requests), so that the next log-in in the same process starts from
// nothing and loads only its own user's. On the GUI thread, once the
// log-out has been answered or given up; the room state has its own reset
// (ShowDataManager::ResetShowDate). Managers not created are left alone.
DATAHUB_EXPORT void clearSignedInUser();

} // namespace datahub
