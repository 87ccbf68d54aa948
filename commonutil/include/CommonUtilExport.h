#pragma once

// Symbols of the logging and download library that other libraries use.
#if defined(_WIN32)
#  if defined(COMMONUTIL_BUILDING)
#    define COMMONUTIL_EXPORT __declspec(dllexport)
#  else
#    define COMMONUTIL_EXPORT __declspec(dllimport)
#  endif
#else
#  define COMMONUTIL_EXPORT __attribute__((visibility("default")))
#endif
