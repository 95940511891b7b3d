#pragma once

// A heap-allocated pthread mutex behind plain functions; results are the
// OSAL error codes.
enum {
    OSAL_OK = 0,
    OSAL_ERR_NOMEM = int(0x80001000),
    OSAL_ERR_PTHREAD = int(0x80001001),
    OSAL_ERR_NULL = int(0x80001005),
};

int OSAL_MutexCreate(void** mutex);
int OSAL_MutexLock(void* mutex);
int OSAL_MutexUnlock(void* mutex);
int OSAL_MutexTerminate(void* mutex);
