#pragma once

// Symbols of the media engine layer that other libraries use.
#if defined(_WIN32)
#if defined(PLAYERAPI_BUILDING)
#define PLAYERAPI_EXPORT __declspec(dllexport)
#else
#define PLAYERAPI_EXPORT __declspec(dllimport)
#endif
#else
#define PLAYERAPI_EXPORT __attribute__((visibility("default")))
#endif
