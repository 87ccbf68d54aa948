#pragma once

// Symbols of the UiKit layer that other libraries use.
#if defined(_WIN32)
#if defined(UIKIT_BUILDING)
#define UIKIT_EXPORT __declspec(dllexport)
#else
#define UIKIT_EXPORT __declspec(dllimport)
#endif
#else
#define UIKIT_EXPORT __attribute__((visibility("default")))
#endif
