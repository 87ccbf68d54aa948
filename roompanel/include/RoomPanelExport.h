/*
 * Exports the marked classes where ROOMPANEL_BUILDING is defined, and imports them everywhere
 * else.
 */
#pragma once

#include <QtGlobal>

#if defined(ROOMPANEL_BUILDING)
#define ROOMPANEL_EXPORT Q_DECL_EXPORT
#else
#define ROOMPANEL_EXPORT Q_DECL_IMPORT
#endif
