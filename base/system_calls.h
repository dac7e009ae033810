#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The file-system calls the core makes, behind one thin seam. In the program each is the system
// call itself; a test can arm a fault so that the Nth call of one kind fails with a chosen error
// or transfers fewer bytes than asked, to prove that disk-full, I/O errors, short writes and
// interrupted calls end the way the user is told they do.
namespace ombrix::sys {

ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset);
ssize_t write(int fd, const void* bytes, std::size_t size);
ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t offset);
int close(int fd);

// Opens the file at `path` for reading, in binary and not inherited by children: the
// descriptor, or -1 with errno set.
int open_read_only(const std::string& path);

// Tells the system that `fd` is read from start to end, so it reads ahead generously.
void advise_sequential_reading(int fd);

#ifndef _WIN32
// Relative to open folders (the POSIX folder seam).
int open(const char* path, int flags, mode_t mode = 0);
int openat(int folder_fd, const char* name, int flags, mode_t mode = 0);
int mkdirat(int folder_fd, const char* name, mode_t mode);
int renameat(int from_folder_fd, const char* from, int to_folder_fd, const char* to);
#endif

// The kinds of call a fault can be armed on.
enum class Call { read, pread, write, pwrite, open, mkdir, rename, close };

// The `nth` call of kind `call` from the moment the fault is armed (counting from 1) fails with
// `error`; with `short_transfer`, it transfers half the bytes asked for (at least one) instead.
// With `every_later`, every call after the nth fails too (a disk that stays full).
struct Fault {
  Call call;
  std::uint64_t nth;
  int error = 0;
  bool short_transfer = false;
  bool every_later = false;
};

// Arms one fault for the whole process, replacing the one armed before; disarm_fault() ends it.
// Only tests arm faults.
void arm_fault(const Fault& fault);
void disarm_fault();

}  // namespace ombrix::sys
