/*
 * Marks classes for export while ROOMENGINE_BUILDING is defined, otherwise for import.
 */
#pragma once

#include <QtGlobal>

#if defined(ROOMENGINE_BUILDING)
#define ROOMENGINE_EXPORT Q_DECL_EXPORT
#else
#define ROOMENGINE_EXPORT Q_DECL_IMPORT
#endif
