#pragma once

// Symbols of the active user card library that other libraries use.
#if defined(_WIN32)
#if defined(ACTIVEUSERS_BUILDING)
#define ACTIVEUSERS_EXPORT __declspec(dllexport)
#else
#define ACTIVEUSERS_EXPORT __declspec(dllimport)
#endif
#else
#define ACTIVEUSERS_EXPORT __attribute__((visibility("default")))
#endif
