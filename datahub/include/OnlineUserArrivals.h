#pragma once

#include "DataHubExport.h"

#include <QVector>

namespace datahub {

// The ordinary users (VIP level 0) filed by the online-user answers since the
// audience list last placed its rows, in the order filed: the list looks at
// these users instead of walking the whole room for every part of 50. Guarded
// by ShowDataManager::m_onlineUserMutex; emptied with the room's user lists.
DATAHUB_EXPORT QVector<qint64>& onlineUserArrivals();

} // namespace datahub
