#pragma once

// Where the desktop's stand-in hardware runs (see core/hardwarecores.h).
#include "core/hardwarecores.h"

#include <sched.h>

#include <vector>

namespace HardwareCores {

enum class Unit { CameraSensor, VideoEngine };

struct Plan
{
    bool placed = false;
    std::vector<int> sensor, engine, program;
};

// Whether the switch's value (null: not set) asks for the placement.
bool switchedOn(const char* value);

// How the processors `allowed` are shared out: the highest for the camera
// sensor, the four below it for the video engine's slice threads, the others
// (at least three) for the program. Fewer than eight: nothing is placed.
Plan planFor(const std::vector<int>& allowed);

// Puts the calling thread on the unit's processors once the program keeps
// off them; false, the thread left as it was, otherwise.
bool enter(Unit unit);

// The calling thread runs on the unit's processors, or on every processor
// the process had before keepProgramOff(), until the end of the scope;
// threads and programs it starts meanwhile keep that placement.
class Scope
{
public:
    explicit Scope(Unit unit);
    Scope();  // every processor: a program started here runs as by itself
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool m_moved = false;
    cpu_set_t m_saved;
};

} // namespace HardwareCores
