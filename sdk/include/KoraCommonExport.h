#pragma once

// Symbols of the network library that other libraries may use. Everything
// else is hidden: only the factory and its two interfaces cross the boundary.
#if defined(_WIN32)
#  if defined(KORACOMMON_BUILDING)
#    define KORACOMMON_EXPORT __declspec(dllexport)
#  else
#    define KORACOMMON_EXPORT __declspec(dllimport)
#  endif
#else
#  define KORACOMMON_EXPORT __attribute__((visibility("default")))
#endif
