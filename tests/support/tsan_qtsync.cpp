// Linked into the test programs of the ThreadSanitizer build. Debian's Qt is
// not instrumented, so the sanitizer cannot see a QMutex being locked or
// unlocked, nor a QThread's end being waited for, and takes what they order
// for races. These definitions stand in front of Qt's for our code: each
// calls Qt's own and tells the sanitizer what it did. Qt's calls inside its
// own library are not affected.
#include <QMutex>
#include <QThread>
#include <QVariant>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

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

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

// The end of a thread: released by the thread as it finishes, acquired by
// the wait that saw it finish.
void QThread::start(Priority priority)
{
    static const auto own = qtOwn<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (!property("pelorinTsanFinish").toBool()) {
        setProperty("pelorinTsanFinish", true);
        connect(this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
        // Where the thread object lives, before a deleteLater() that finished()
        // asked for runs the destructors of the subclass's members.
        connect(this, &QThread::finished, this, [this] { __tsan_acquire(this); }, Qt::QueuedConnection);
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = own(this, deadline);
    if (finished)
        __tsan_acquire(this);
    return finished;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool finished = own(this, time);
    if (finished)
        __tsan_acquire(this);
    return finished;
}
