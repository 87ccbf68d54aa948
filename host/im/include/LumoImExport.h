#pragma once

// Symbols of the LumoIm library that the desktop program uses.
#if defined(_WIN32)
#if defined(LUMOIM_BUILDING)
#define LUMOIM_EXPORT __declspec(dllexport)
#else
#define LUMOIM_EXPORT __declspec(dllimport)
#endif
#else
#define LUMOIM_EXPORT __attribute__((visibility("default")))
#endif
