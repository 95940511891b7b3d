/*
 * Hands out pthread mutexes as opaque void* handles, which the lock, unlock and terminate calls
 * cast back. A null handle is refused before pthread sees it, and a successful OSAL_MutexTerminate
 * leaves the caller's handle dangling.
 */
#include "capture/OSAL_Mutex.h"

#include <pthread.h>
#include <cstdlib>

int OSAL_MutexCreate(void** mutex)
{
    if (!mutex)
        return OSAL_ERR_NULL;
    auto* m = static_cast<pthread_mutex_t*>(std::malloc(sizeof(pthread_mutex_t)));
    if (!m)
        return OSAL_ERR_NOMEM;
    if (pthread_mutex_init(m, nullptr) != 0) {
        std::free(m);
        return OSAL_ERR_PTHREAD;
    }
    *mutex = m;
    return OSAL_OK;
}

int OSAL_MutexLock(void* mutex)
{
    if (!mutex)
        return OSAL_ERR_NULL;
    return pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex)) == 0 ? OSAL_OK : OSAL_ERR_PTHREAD;
}

int OSAL_MutexUnlock(void* mutex)
{
    if (!mutex)
        return OSAL_ERR_NULL;
    return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex)) == 0 ? OSAL_OK : OSAL_ERR_PTHREAD;
}

int OSAL_MutexTerminate(void* mutex)
{
    if (!mutex)
        return OSAL_ERR_NULL;
    if (pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex)) != 0)
        return OSAL_ERR_PTHREAD;
    // Freed only once destroy has succeeded; after an error the caller still owns the handle.
    std::free(mutex);
    return OSAL_OK;
}
