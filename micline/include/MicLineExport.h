#pragma once

// Symbols of the microphone library that the room window uses.
#if defined(_WIN32)
#if defined(MICLINE_BUILDING)
#define MICLINE_EXPORT __declspec(dllexport)
#else
#define MICLINE_EXPORT __declspec(dllimport)
#endif
#else
#define MICLINE_EXPORT __attribute__((visibility("default")))
#endif
