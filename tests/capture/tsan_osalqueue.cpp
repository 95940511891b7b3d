// One producer and two consumers through the queue, run under
// ThreadSanitizer: every element arrives exactly once and in order per
// consumer; a race or a lost element fails the run.
#include "capture/OSAL_Queue.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

int main()
{
    OSAL_QUEUE q;
    if (OSAL_QueueCreate(&q, 30) != 0)
        return 1;
    // Elements are the numbers 1 to total carried as pointer values. Zero is left out because a
    // null return from OSAL_Dequeue stands for an empty queue.
    const intptr_t total = 200000;
    std::atomic<bool> done{false};
    std::vector<unsigned char> seen(size_t(total) + 1, 0);
    std::atomic<long> received{0};
    bool ordered = true;

    auto consume = [&](std::vector<intptr_t>* got) {
        for (;;) {
            void* e = OSAL_Dequeue(&q);
            if (!e) {
                // done is read before the element count. It is set after the last element went in,
                // so a queue seen empty afterwards stays empty; the other order could miss
                // elements queued between the two reads.
                if (done.load() && OSAL_GetElemNum(&q) == 0)
                    return;
                std::this_thread::yield();
                continue;
            }
            got->push_back(reinterpret_cast<intptr_t>(e));
            received++;
        }
    };
    std::vector<intptr_t> a, b;
    std::thread c1(consume, &a), c2(consume, &b);
    std::thread producer([&] {
        for (intptr_t i = 1; i <= total; ++i)
            while (OSAL_Queue(&q, reinterpret_cast<void*>(i)) != 0)
                std::this_thread::yield();
        done = true;
    });
    producer.join();
    c1.join();
    c2.join();
    for (const auto* got : {&a, &b}) {
        for (size_t i = 0; i < got->size(); ++i) {
            // Each consumer's numbers must rise strictly, gaps allowed: 3, 7, 8 passes, 3, 8, 7
            // does not. The joins above make this reading without a lock possible.
            if (i > 0 && (*got)[i] <= (*got)[i - 1])
                ordered = false;
            seen[size_t((*got)[i])]++;
        }
    }
    long once = 0;
    for (intptr_t i = 1; i <= total; ++i)
        once += seen[size_t(i)] == 1;
    OSAL_QueueTerminate(&q);
    std::printf("received %ld of %ld, each once: %ld, ordered: %d\n", received.load(), long(total), once,
                int(ordered));
    return (received == total && once == total && ordered) ? 0 : 1;
}
