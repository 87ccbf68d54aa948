#pragma once

// Symbols of the shared room widget library that other libraries use.
#if defined(_WIN32)
#if defined(WIDGETKIT_BUILDING)
#define WIDGETKIT_EXPORT __declspec(dllexport)
#else
#define WIDGETKIT_EXPORT __declspec(dllimport)
#endif
#else
#define WIDGETKIT_EXPORT __attribute__((visibility("default")))
#endif
