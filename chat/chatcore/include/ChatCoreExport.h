#pragma once

// Symbols of the ChatCore library that other libraries use.
#if defined(_WIN32)
#if defined(CHATCORE_BUILDING)
#define CHATCORE_EXPORT __declspec(dllexport)
#else
#define CHATCORE_EXPORT __declspec(dllimport)
#endif
#else
#define CHATCORE_EXPORT __attribute__((visibility("default")))
#endif
