#pragma once

// Links the ThreadSanitizer support for Qt's mutexes (Room2TsanQtMutex.cpp)
// into every test program that includes this header; nothing without
// ThreadSanitizer.

#if defined(__SANITIZE_THREAD__)
extern "C" int kora_tsan_qt_mutex_support;
[[gnu::used]] static const int* const kKoraTsanQtMutexSupport = &kora_tsan_qt_mutex_support;
#endif
