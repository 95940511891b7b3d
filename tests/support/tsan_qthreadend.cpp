// Part of tsan_qtsync.cpp kept apart: it names QThread's constructors and
// base destructor by their symbols, which a file that sees the class could
// not define. Each calls Qt's own. A new thread object gets the slots that
// release its end; the destructor first waits for a finishing thread to be
// gone (Qt's last step wakes the thread's waiters on a condition that Qt's
// destructor destroys), and Qt's returns only once the thread is done, so
// its end acquires the thread's end: the memory freed next is ordered after
// everything the thread did.
#include "tsan_qtown.h"

#include <sanitizer/tsan_interface.h>

class QThread;
void pelorinTsanThreadMade(QThread* thread);
void pelorinTsanThreadGone(QThread* thread);

namespace {

using Constructor = void (*)(void*, void*);

} // namespace

extern "C" void _ZN7QThreadC1EP7QObject(void* thread, void* parent)
{
    static const auto own = qtOwn<Constructor>("_ZN7QThreadC1EP7QObject");
    own(thread, parent);
    pelorinTsanThreadMade(static_cast<QThread*>(thread));
}

extern "C" void _ZN7QThreadC2EP7QObject(void* thread, void* parent)
{
    static const auto own = qtOwn<Constructor>("_ZN7QThreadC2EP7QObject");
    own(thread, parent);
    pelorinTsanThreadMade(static_cast<QThread*>(thread));
}

extern "C" void _ZN7QThreadD2Ev(void* thread)
{
    static const auto own = qtOwn<void (*)(void*)>("_ZN7QThreadD2Ev");
    pelorinTsanThreadGone(static_cast<QThread*>(thread));
    own(thread);
    __tsan_acquire(thread);
}
