#pragma once

// Symbols of the audio/video command relay that other libraries use.
#if defined(_WIN32)
#if defined(AVBRIDGE_BUILDING)
#define AVBRIDGE_EXPORT __declspec(dllexport)
#else
#define AVBRIDGE_EXPORT __declspec(dllimport)
#endif
#else
#define AVBRIDGE_EXPORT __attribute__((visibility("default")))
#endif
