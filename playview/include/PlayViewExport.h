#pragma once

// Symbols of the play window library that other libraries use.
#if defined(_WIN32)
#if defined(PLAYVIEW_BUILDING)
#define PLAYVIEW_EXPORT __declspec(dllexport)
#else
#define PLAYVIEW_EXPORT __declspec(dllimport)
#endif
#else
#define PLAYVIEW_EXPORT __attribute__((visibility("default")))
#endif
