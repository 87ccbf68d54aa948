#pragma once

// Symbols of the HostLook library that the host program's windows use.
#if defined(_WIN32)
#if defined(HOSTLOOK_BUILDING)
#define HOSTLOOK_EXPORT __declspec(dllexport)
#else
#define HOSTLOOK_EXPORT __declspec(dllimport)
#endif
#else
#define HOSTLOOK_EXPORT __attribute__((visibility("default")))
#endif
