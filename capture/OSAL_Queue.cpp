/*
 * Keeps pointers or integers in a circular list whose nodes are allocated once, at creation.
 * Storing fills the write node, dequeuing empties the read node, and each cursor then steps on, so
 * elements leave in arrival order. Locker holds the mutex until a call returns, early returns
 * included.
 */
#include "capture/OSAL_Queue.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Ends on coming back to first or on a null link, so it takes a closed ring as well as the
// unfinished chain of a failed OSAL_QueueCreate.
void freeRing(OSAL_QNODE* first)
{
    OSAL_QNODE* node = first;
    while (node) {
        OSAL_QNODE* next = node->pNext;
        std::free(node);
        if (next == first)
            break;
        node = next;
    }
}

// Stores the element in the write node when there is room; under the lock.
int storeLocked(OSAL_QUEUE* q, void* element)
{
    OSAL_QNODE* node = q->pWriteNode;
    // A non-null pElem marks a node as taken. Capacity 5 gives 4 nodes, so a fifth element is
    // refused by the occupied node although 4 is below nCapacity.
    if (!node || node->pElem || q->nElemNum >= q->nCapacity)
        return -1;
    node->pElem = element;
    q->pWriteNode = node->pNext;
    q->nElemNum++;
    return 0;
}

struct Locker
{
    explicit Locker(void* m) : mutex(m) { OSAL_MutexLock(mutex); }
    ~Locker() { OSAL_MutexUnlock(mutex); }
    void* mutex;
};

} // namespace

int OSAL_QueueCreate(OSAL_QUEUE* q, int capacity)
{
    if (!q)
        return OSAL_ERR_NULL;
    // Cleared first, so that a failed mutex creation leaves pMutex null, which OSAL_Queue and
    // OSAL_Dequeue reject.
    q->pReadNode = q->pWriteNode = nullptr;
    q->nElemNum = 0;
    q->pMutex = nullptr;
    const int rc = OSAL_MutexCreate(&q->pMutex);
    if (rc != OSAL_OK)
        return rc;
    q->nCapacity = capacity;

    const int nodes = capacity >= 3 ? capacity - 1 : 1;
    OSAL_QNODE* first = nullptr;
    OSAL_QNODE* last = nullptr;
    for (int i = 0; i < nodes; ++i) {
        auto* node = static_cast<OSAL_QNODE*>(std::calloc(1, sizeof(OSAL_QNODE)));
        if (!node) {
            if (last)
                last->pNext = nullptr;
            freeRing(first);
            return OSAL_ERR_NOMEM;
        }
        if (!first)
            first = node;
        else
            last->pNext = node;
        last = node;
    }
    last->pNext = first;
    q->pReadNode = q->pWriteNode = first;
    return OSAL_OK;
}

// Takes no lock, so other threads must have stopped using the queue.
void OSAL_QueueTerminate(OSAL_QUEUE* q)
{
    if (!q)
        return;
    freeRing(q->pReadNode);
    q->pReadNode = q->pWriteNode = nullptr;
    q->nElemNum = 0;
    OSAL_MutexTerminate(q->pMutex);
    q->pMutex = nullptr;
}

int OSAL_Queue(OSAL_QUEUE* q, void* element)
{
    if (!q || !q->pMutex)
        return -1;
    Locker lock(q->pMutex);
    return storeLocked(q, element);
}

void* OSAL_Dequeue(OSAL_QUEUE* q)
{
    if (!q || !q->pMutex)
        return nullptr;
    Locker lock(q->pMutex);
    OSAL_QNODE* node = q->pReadNode;
    if (!node || !node->pElem || q->nElemNum <= 0)
        return nullptr;
    void* element = node->pElem;
    node->pElem = nullptr;
    q->pReadNode = node->pNext;
    q->nElemNum--;
    return element;
}

int OSAL_GetElemNum(OSAL_QUEUE* q)
{
    if (!q || !q->pMutex)
        return -1;
    Locker lock(q->pMutex);
    return q->nElemNum;
}

int OSAL_SetElemNum(OSAL_QUEUE* q, int count)
{
    if (!q || !q->pMutex)
        return -1;
    Locker lock(q->pMutex);
    q->nElemNum = count;
    return 0;
}

int OSAL_QueueSetElem(OSAL_QUEUE* q, int element)
{
    if (!q || !q->pMutex)
        return -1;
    Locker lock(q->pMutex);
    // Compares with the oldest element only: with 5 then 7 waiting, 5 is refused but 7 is stored
    // again. Zero is refused while anything is queued.
    if (q->nElemNum > 0 && q->pReadNode
        && (element == 0 || reinterpret_cast<intptr_t>(q->pReadNode->pElem) == intptr_t(element)))
        return -1;
    return storeLocked(q, reinterpret_cast<void*>(intptr_t(element)));
}
