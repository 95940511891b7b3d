#pragma once

#include "capture/OSAL_Mutex.h"

// A bounded ring of element pointers guarded by one mutex. A queue created
// with capacity c has c - 1 nodes (1 below 3) and holds at most that many.
struct OSAL_QNODE
{
    void* pElem;
    OSAL_QNODE* pNext;
};

struct OSAL_QUEUE
{
    OSAL_QNODE* pReadNode;
    OSAL_QNODE* pWriteNode;
    int nElemNum;
    void* pMutex;
    int nCapacity;
};

int OSAL_QueueCreate(OSAL_QUEUE* q, int capacity);
void OSAL_QueueTerminate(OSAL_QUEUE* q);
// 0, or -1 when the queue is full (or null).
int OSAL_Queue(OSAL_QUEUE* q, void* element);
// The oldest element, or null when the queue is empty (or null).
void* OSAL_Dequeue(OSAL_QUEUE* q);
int OSAL_GetElemNum(OSAL_QUEUE* q);
int OSAL_SetElemNum(OSAL_QUEUE* q, int count);
int OSAL_QueueSetElem(OSAL_QUEUE* q, int element);
