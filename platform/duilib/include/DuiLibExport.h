#pragma once

// Symbols of the DuiLib layer that the installer uses.
#if defined(_WIN32)
#if defined(DUILIB_BUILDING)
#define DUILIB_EXPORT __declspec(dllexport)
#else
#define DUILIB_EXPORT __declspec(dllimport)
#endif
#else
#define DUILIB_EXPORT __attribute__((visibility("default")))
#endif
