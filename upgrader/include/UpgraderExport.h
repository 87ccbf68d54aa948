#pragma once

// Symbols of the update library that the host program and the tests use.
#if defined(_WIN32)
#if defined(UPGRADER_BUILDING)
#define UPGRADER_EXPORT __declspec(dllexport)
#else
#define UPGRADER_EXPORT __declspec(dllimport)
#endif
#else
#define UPGRADER_EXPORT __attribute__((visibility("default")))
#endif
