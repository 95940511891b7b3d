// Part of tsan_qtsync.cpp kept apart: it names QThread's base destructor by
// its symbol, which a file that sees the class could not. A QThread is
// destroyed only once its thread has finished, so the destruction acquires
// that end: objects handed on with deleteLater after finished() are ordered
// after everything the thread did.
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

extern "C" void _ZN7QThreadD2Ev(void* thread)
{
    using Destructor = void (*)(void*);
    static const Destructor own = [] {
        void* f = dlsym(RTLD_NEXT, "_ZN7QThreadD2Ev");
        if (!f) {
            std::fprintf(stderr, "tsan_qtsync: _ZN7QThreadD2Ev not found in Qt\n");
            std::abort();
        }
        return reinterpret_cast<Destructor>(f);
    }();
    __tsan_acquire(thread);
    own(thread);
}
