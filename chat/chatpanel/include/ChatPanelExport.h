#pragma once

// Symbols of the chat view library that other libraries use.
#if defined(_WIN32)
#if defined(CHATPANEL_BUILDING)
#define CHATPANEL_EXPORT __declspec(dllexport)
#else
#define CHATPANEL_EXPORT __declspec(dllimport)
#endif
#else
#define CHATPANEL_EXPORT __attribute__((visibility("default")))
#endif
