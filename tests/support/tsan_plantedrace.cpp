// A race planted on purpose: two threads append to one QString with nothing
// ordering them. scripts/run-tsan.sh runs it under the sanitizer's settings
// and suppressions of the real run and fails unless the race is reported, so
// a setting or suppression that would hide a race of ours is caught. Built
// only by the ThreadSanitizer build and never run as a test.
#include <QString>

#include <cstdio>
#include <thread>

namespace {

QString g_shared;

void appendFrom(const char* name)
{
    for (int i = 0; i < 200; ++i)
        g_shared.append(QLatin1String(name));
}

} // namespace

int main()
{
    std::thread first(appendFrom, "first");
    std::thread second(appendFrom, "second");
    first.join();
    second.join();
    std::printf("%d characters appended, no race reported\n", g_shared.size());
    return 0;
}
