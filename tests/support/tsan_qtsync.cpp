// Linked into the test programs of the ThreadSanitizer build. Debian's Qt is
// not instrumented, so the sanitizer cannot see a QMutex being locked or
// unlocked (tsan_qmutex.cpp) nor a QThread's end being waited for, and takes
// what they order for races. These definitions stand in front of Qt's for our
// code and for Qt's calls from one of its libraries into another: each calls
// Qt's own and tells the sanitizer what it did. Qt's calls inside one library
// are not affected.
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>

#include "tsan_qtown.h"

#include <sanitizer/tsan_interface.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

// Qt's image code runs a large conversion or scaling in pieces on its thread
// pool, unless the calling thread is one of the pool's. Told that it always
// is, it does the work on the calling thread, and the pool, whose queue and
// threads Qt orders under locks of its own, is never used.
bool QThreadPool::contains(const QThread*) const
{
    return true;
}

// The end of a thread, released twice by the thread and acquired where Qt
// orders a side after it.
// - After run() returns, by the first slot of finished() (connected as the
//   object is made, so before anyone else's): the connections made later
//   post their events or run after it, so a deleteLater() asked for by a
//   queued finished() acquires it. The destructors of a subclass's members
//   then run after what run() did with them.
// - Last in Qt's finishing work (QThreadPrivate::finish), from the thread's
//   last QThreadStorage destructor (threadEnd below: made in the thread by
//   started(), destroyed by Qt among the thread's storage, after the deferred
//   deletes). Only then, under the thread's own lock, does Qt mark the thread
//   finished, which a wait() that returns true and QThread's destructor (it
//   waits for a thread still finishing, tsan_qthreadend.cpp) see: both
//   acquire it.
// isFinished() is true from the start of the finishing work and acquires
// nothing.
namespace {

struct ThreadEnd {
    QThread* thread;
    ~ThreadEnd() { __tsan_release(thread); }
};

// Made before any test's thread starts. A finishing thread destroys its
// storage entries from the newest storage to the oldest, so this one goes
// after every storage made later; older ones are Qt's own.
QThreadStorage<ThreadEnd*> threadEnd;

// The very end of a started thread: after Qt's finishing work, whose last
// step wakes the waiters of the thread (a wake-up the sanitizer sees, on a
// condition that QThread's destructor then destroys), the thread's own
// thread_local objects go. The destructor waits for that (tsan_qthreadend.cpp)
// before Qt's runs; the lock orders the two.
struct ThreadExit {
    std::mutex mutex;
    std::condition_variable gone;
    bool done = false;
};

std::mutex g_exitsMutex;
std::map<QThread*, std::shared_ptr<ThreadExit>>& exits()
{
    static std::map<QThread*, std::shared_ptr<ThreadExit>> all;
    return all;
}

struct ExitMark {
    std::shared_ptr<ThreadExit> exit;
    ~ExitMark()
    {
        if (!exit)
            return;
        std::lock_guard<std::mutex> lock(exit->mutex);
        exit->done = true;
        exit->gone.notify_all();
    }
};
thread_local ExitMark t_exitMark;

void markStarted(QThread* thread)
{
    auto exit = std::make_shared<ThreadExit>();
    {
        std::lock_guard<std::mutex> lock(g_exitsMutex);
        exits()[thread] = exit;
    }
    t_exitMark.exit = exit;
}

} // namespace

// Called by the constructors in tsan_qthreadend.cpp once Qt's has run.
void pelorinTsanThreadMade(QThread* thread)
{
    QObject::connect(thread, &QThread::finished, thread, [thread] { __tsan_release(thread); },
                     Qt::DirectConnection);
    QObject::connect(thread, &QThread::started, thread,
                     [thread] {
                         markStarted(thread);
                         threadEnd.setLocalData(new ThreadEnd{thread});
                     },
                     Qt::DirectConnection);
}

// Called by QThread's destructor in tsan_qthreadend.cpp before Qt's: a thread
// that started and is finishing is waited for to its very end. One still
// running is left to Qt (which refuses to destroy it).
void pelorinTsanThreadGone(QThread* thread)
{
    std::shared_ptr<ThreadExit> exit;
    {
        std::lock_guard<std::mutex> lock(g_exitsMutex);
        auto found = exits().find(thread);
        if (found == exits().end())
            return;
        exit = found->second;
        exits().erase(found);
    }
    if (!thread->isFinished() || QThread::currentThread() == thread)
        return;
    std::unique_lock<std::mutex> lock(exit->mutex);
    exit->gone.wait(lock, [&] { return exit->done; });
}

void QObject::deleteLater()
{
    static const auto own = qtOwn<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    __tsan_acquire(this);
    own(this);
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
