// Qt's own definition of a function that tsan_qtsync.cpp and
// tsan_qthreadend.cpp stand in front of.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

template <typename F>
F qtOwn(const char* symbol)
{
    void* f = dlsym(RTLD_NEXT, symbol);
    if (!f) {
        std::fprintf(stderr, "tsan_qtsync: %s not found in Qt\n", symbol);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}
