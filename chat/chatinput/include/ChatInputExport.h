#pragma once

// Symbols of the chat input library that other libraries use.
#if defined(_WIN32)
#if defined(CHATINPUT_BUILDING)
#define CHATINPUT_EXPORT __declspec(dllexport)
#else
#define CHATINPUT_EXPORT __declspec(dllimport)
#endif
#else
#define CHATINPUT_EXPORT __attribute__((visibility("default")))
#endif
