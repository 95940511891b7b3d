#pragma once

// File-system calls of this process, counted and cut. The C library's open,
// write, fsync, rename, unlink, ... are defined again by the program that
// links syscallcut.cpp (it must export them: ENABLE_EXPORTS), so every call,
// from our code or from Qt, passes through here first. Calls on paths below
// the watched folder, and on descriptors opened there, are steps; the k-th
// step of a kind can be given a fault. Meant for a child process: arm it
// after fork(). The record of steps lies in memory shared with the parent.
namespace SyscallCut {

enum class Fault {
    None,
    Kill,     // SIGKILL before the k-th step (any kind)
    Torn,     // the k-th write puts half its bytes, then SIGKILL
    NoSpace,  // the k-th write puts half its bytes (all if one), later writes fail with ENOSPC
    IoError,  // the k-th write or sync of a regular file fails with EIO
};

// Sync: fsync or fdatasync of one file or folder; SyncAll: syncfs, the
// whole file system a descriptor lies on.
enum class Kind { Open, Write, Sync, SyncAll, Truncate, Chmod, Close, Rename, Unlink, MakeDir, Link };

struct Step
{
    Kind kind;
    int fd;            // -1 for calls by path
    bool regular;      // a file's descriptor (not a folder's)
    char path[256];    // the path, or the path the descriptor was opened with
    char target[256];  // the new name of a rename or link
};

// Watches folder (absolute, no trailing slash) from now on and clears the record.
void arm(const char* folder, Fault fault, int k);

// Steps recorded since arm() (in this process or a forked child).
int stepCount();
const Step& step(int i);

} // namespace SyscallCut
