/*
 * Exports marked symbols when LOBBYVIEW_BUILDING is defined, imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(LOBBYVIEW_BUILDING)
#define LOBBYVIEW_EXPORT Q_DECL_EXPORT
#else
#define LOBBYVIEW_EXPORT Q_DECL_IMPORT
#endif
