#pragma once

// Symbols of the supporter team library that other libraries use.
#if defined(_WIN32)
#if defined(HOSTTEAM_BUILDING)
#define HOSTTEAM_EXPORT __declspec(dllexport)
#else
#define HOSTTEAM_EXPORT __declspec(dllimport)
#endif
#else
#define HOSTTEAM_EXPORT __attribute__((visibility("default")))
#endif
