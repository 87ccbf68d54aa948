#pragma once

// Symbols of the anchor card library that other libraries use.
#if defined(_WIN32)
#if defined(HOSTCARD_BUILDING)
#define HOSTCARD_EXPORT __declspec(dllexport)
#else
#define HOSTCARD_EXPORT __declspec(dllimport)
#endif
#else
#define HOSTCARD_EXPORT __attribute__((visibility("default")))
#endif
