/*
 * Pins threads to processor sets with pthread affinity masks so that simulated hardware and the
 * program do not share processors. keepProgramOff() has to run first: it reads the caller's mask
 * once, splits it with planFor() and keeps the four sets in one shared Placement. Until that has
 * worked, enter() and both Scope constructors change nothing. A Scope saves the thread's own mask,
 * moves the thread and puts the saved mask back at its end.
 */
#include "standin/hardwarecores.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace HardwareCores {
namespace {

const int kEngineCores = 4;   // the x264 slice threads of the video engine
const int kProgramCores = 3;  // at least this many stay the program's

struct Placement
{
    std::once_flag once;
    std::atomic<bool> placed{false};
    cpu_set_t all, sensor, engine, program;
};

Placement& placement()
{
    static Placement p;
    return p;
}

cpu_set_t setOf(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus)
        CPU_SET(c, &set);
    return set;
}

bool place(const cpu_set_t& set)
{
    return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

} // namespace

const char* const kSwitch = "PELORIN_PLACE_HARDWARE";

bool switchedOn(const char* value)
{
    return value && std::strcmp(value, "1") == 0;
}

// Takes `allowed` in ascending order. With processors 0 to 7, n is 8: the sensor gets 7, the
// engine 3 to 6 and the program 0 to 2.
Plan planFor(const std::vector<int>& allowed)
{
    Plan plan;
    const size_t n = allowed.size();
    if (n < size_t(1 + kEngineCores + kProgramCores))
        return plan;
    plan.placed = true;
    plan.sensor.push_back(allowed[n - 1]);
    plan.engine.assign(allowed.end() - 1 - kEngineCores, allowed.end() - 1);
    plan.program.assign(allowed.begin(), allowed.end() - 1 - kEngineCores);
    return plan;
}

bool keepProgramOff()
{
    if (!switchedOn(std::getenv(kSwitch)))
        return false;
    Placement& p = placement();
    std::call_once(p.once, [&p] {
        if (pthread_getaffinity_np(pthread_self(), sizeof(p.all), &p.all) != 0)
            return;
        std::vector<int> allowed;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &p.all))
                allowed.push_back(c);
        const Plan plan = planFor(allowed);
        if (!plan.placed)
            return;
        p.sensor = setOf(plan.sensor);
        p.engine = setOf(plan.engine);
        p.program = setOf(plan.program);
        // Set last: threads that read placed as true without entering call_once must find the sets
        // above already filled.
        p.placed = true;
    });
    return p.placed && place(p.program);
}

bool enter(Unit unit)
{
    const Placement& p = placement();
    return p.placed && place(unit == Unit::CameraSensor ? p.sensor : p.engine);
}

Scope::Scope(Unit unit)
{
    if (placement().placed && pthread_getaffinity_np(pthread_self(), sizeof(m_saved), &m_saved) == 0)
        m_moved = enter(unit);
}

Scope::Scope()
{
    const Placement& p = placement();
    if (p.placed && pthread_getaffinity_np(pthread_self(), sizeof(m_saved), &m_saved) == 0)
        m_moved = place(p.all);
}

Scope::~Scope()
{
    // Without a successful move the saved mask may never have been filled, so it must not be
    // applied.
    if (m_moved)
        place(m_saved);
}

} // namespace HardwareCores
