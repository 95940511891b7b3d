#pragma once

#include <cstddef>

// Writing a whole buffer to a file descriptor with ::write, repeating short
// and interrupted writes.
namespace FdWrite {

enum class Result {
    Done,    // every byte written
    Stalled, // the descriptor took nothing: it would block, or wrote zero bytes
    Failed,  // a write error other than EINTR, EAGAIN or EWOULDBLOCK
};

// Writes until all length bytes are written or a write stops short of any
// progress; *written (when given) says how many bytes went out.
Result writeSome(int fd, const void* data, std::size_t length, std::size_t* written = nullptr);

// True when all length bytes were written.
bool writeAll(int fd, const void* data, std::size_t length);

} // namespace FdWrite
