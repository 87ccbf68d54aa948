#pragma once

// Symbols of the data library that other libraries and the host side use.
#if defined(_WIN32)
#  if defined(DATAHUB_BUILDING)
#    define DATAHUB_EXPORT __declspec(dllexport)
#  else
#    define DATAHUB_EXPORT __declspec(dllimport)
#  endif
#else
#  define DATAHUB_EXPORT __attribute__((visibility("default")))
#endif
