#pragma once

// Symbols of the audience library that the room window uses.
#if defined(_WIN32)
#if defined(AUDIENCELIST_BUILDING)
#define AUDIENCELIST_EXPORT __declspec(dllexport)
#else
#define AUDIENCELIST_EXPORT __declspec(dllimport)
#endif
#else
#define AUDIENCELIST_EXPORT __attribute__((visibility("default")))
#endif
