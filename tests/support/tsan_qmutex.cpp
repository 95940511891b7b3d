// Part of the ThreadSanitizer build's stand-ins (see tsan_qtsync.cpp): every
// QMutex that Qt locks and unlocks out of line, Qt's own among them. Qt Core
// calls QMutex::lock, tryLock and unlock from inside itself directly, not
// through its symbol table, so a definition of ours would stand in front of
// the calls of our code and of the other Qt libraries only. The locks Qt takes
// for itself, such as the one over a thread's queue of posted events (a
// queued signal, postEvent, invokeMethod), would stay invisible, and what they
// order (the event's allocation in the posting thread and its delivery in the
// receiving one, the queue's growth and compaction) would look like races.
// So before main() the first instructions of Qt's three functions are
// replaced with a jump to ours: each runs Qt's code (the few instructions
// moved aside, then the rest where it is) and tells the sanitizer what the
// lock ordered, as a mutex does. Only the code of Debian's Qt 5.15 on x86-64
// is patched; other code stops the program before anything has run.
#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Qt's first instructions: whole, position-independent instructions, no
// branch of Qt's lands among them, and at least the 12 bytes of the jump.
// lock and tryLock: xor %eax,%eax; mov $1,%edx; lock cmpxchg %rdx,(%rdi)
const unsigned char kLockStart[] = {0x31, 0xc0, 0xba, 0x01, 0x00, 0x00, 0x00, 0xf0, 0x48, 0x0f, 0xb1, 0x17};
// unlock: mov $1,%edx; xor %ecx,%ecx; mov %rdx,%rax; lock cmpxchg %rcx,(%rdi)
const unsigned char kUnlockStart[]
    = {0xba, 0x01, 0x00, 0x00, 0x00, 0x31, 0xc9, 0x48, 0x89, 0xd0, 0xf0, 0x48, 0x0f, 0xb1, 0x0f};

void (*g_qtLock)(void*);
bool (*g_qtTryLock)(void*, int);
void (*g_qtUnlock)(void*);

void lock(void* mutex)
{
    g_qtLock(mutex);
    __tsan_acquire(mutex);
}

bool tryLock(void* mutex, int timeout)
{
    const bool locked = g_qtTryLock(mutex, timeout);
    if (locked)
        __tsan_acquire(mutex);
    return locked;
}

void unlock(void* mutex)
{
    __tsan_release(mutex);
    g_qtUnlock(mutex);
}

[[noreturn]] void fail(const char* symbol, const char* what)
{
    std::fprintf(stderr, "tsan_qmutex: %s: %s\n", symbol, what);
    std::abort();
}

void setProtection(void* start, std::size_t length, int protection, const char* symbol)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(start) + length;
    if (mprotect(reinterpret_cast<void*>(first), end - first, protection) != 0)
        fail(symbol, "cannot change the protection of Qt's code");
}

// Qt's function with its first instructions moved into `aside` (followed by
// a jump back to the rest) and replaced with a jump to `ours`; returns the
// moved start, through which Qt's function is called.
void* redirect(void* qtCore, const char* symbol, const unsigned char* start, std::size_t length, void* ours,
               unsigned char* aside)
{
    auto* qt = static_cast<unsigned char*>(dlsym(qtCore, symbol));
    if (!qt)
        fail(symbol, "not found in Qt Core");
    if (std::memcmp(qt, start, length) != 0)
        fail(symbol, "not the code of the Qt this build knows");

    // The moved instructions, then jmp *0(%rip) to the rest of Qt's code.
    std::memcpy(aside, start, length);
    const unsigned char jumpBack[] = {0xff, 0x25, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(aside + length, jumpBack, sizeof jumpBack);
    const std::uintptr_t rest = reinterpret_cast<std::uintptr_t>(qt) + length;
    std::memcpy(aside + length + sizeof jumpBack, &rest, sizeof rest);

    // movabs $ours,%rax; jmp *%rax (%rax is free at a function's entry).
    unsigned char jump[12] = {0x48, 0xb8};
    const auto target = reinterpret_cast<std::uintptr_t>(ours);
    std::memcpy(jump + 2, &target, sizeof target);
    jump[10] = 0xff;
    jump[11] = 0xe0;
    setProtection(qt, sizeof jump, PROT_READ | PROT_WRITE | PROT_EXEC, symbol);
    std::memcpy(qt, jump, sizeof jump);
    setProtection(qt, sizeof jump, PROT_READ | PROT_EXEC, symbol);
    return aside;
}

// Before main(), so before any thread of the program runs Qt's code.
__attribute__((constructor)) void redirectQMutex()
{
    void* qtCore = dlopen("libQt5Core.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (!qtCore)
        fail("libQt5Core.so.5", "not loaded");
    const std::size_t slot = 32;
    void* page = mmap(nullptr, 3 * slot, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        fail("tsan_qmutex", "no memory for Qt's moved instructions");
    auto* aside = static_cast<unsigned char*>(page);
    g_qtLock = reinterpret_cast<void (*)(void*)>(redirect(qtCore, "_ZN6QMutex4lockEv", kLockStart,
                                                          sizeof kLockStart, reinterpret_cast<void*>(&lock), aside));
    g_qtTryLock = reinterpret_cast<bool (*)(void*, int)>(redirect(
        qtCore, "_ZN6QMutex7tryLockEi", kLockStart, sizeof kLockStart, reinterpret_cast<void*>(&tryLock), aside + slot));
    g_qtUnlock = reinterpret_cast<void (*)(void*)>(redirect(qtCore, "_ZN6QMutex6unlockEv", kUnlockStart,
                                                            sizeof kUnlockStart, reinterpret_cast<void*>(&unlock),
                                                            aside + 2 * slot));
    if (mprotect(page, 3 * slot, PROT_READ | PROT_EXEC) != 0)
        fail("tsan_qmutex", "cannot make the moved instructions executable");
}

} // namespace
