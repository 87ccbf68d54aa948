#pragma once

// Symbols of the media engine model that tests use.
#if defined(_WIN32)
#if defined(PLAYERAPIMODEL_BUILDING)
#define PLAYERAPIMODEL_EXPORT __declspec(dllexport)
#else
#define PLAYERAPIMODEL_EXPORT __declspec(dllimport)
#endif
#else
#define PLAYERAPIMODEL_EXPORT __attribute__((visibility("default")))
#endif
