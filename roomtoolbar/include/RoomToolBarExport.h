#pragma once

// Symbols of the room tool bar library that the lobby window uses.
#if defined(_WIN32)
#if defined(ROOMTOOLBAR_BUILDING)
#define ROOMTOOLBAR_EXPORT __declspec(dllexport)
#else
#define ROOMTOOLBAR_EXPORT __declspec(dllimport)
#endif
#else
#define ROOMTOOLBAR_EXPORT __attribute__((visibility("default")))
#endif
