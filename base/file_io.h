#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The read and write loops of the core, written once: every call goes through the system-call
// seam, interrupted calls are repeated, and short transfers are continued.
namespace ombrix {

// Writes all `size` bytes at the descriptor's position. Throws Failure with the system's text,
// naming `path` (the file as the user knows it).
void write_all(int fd, const void* bytes, std::size_t size, const std::string& path);

// Writes all `size` bytes at `offset`. Throws as write_all does.
void write_all_at(int fd, const void* bytes, std::size_t size, std::uint64_t offset,
                  const std::string& path);

// Reads up to `size` bytes at the descriptor's position: fewer only at the end of the file (or
// of what a pipe delivers at once), 0 at its end. Throws Failure with the system's text.
std::size_t read_some(int fd, void* buffer, std::size_t size, const std::string& path);

// Reads up to `size` bytes at `offset`, fewer only where the file ends: the count, or -1 with
// errno set (for callers that report errors their own way, as libzip's sources do).
ssize_t read_full_at(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// read_full_at that throws Failure with the system's text, naming `path`.
std::size_t read_at(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                    const std::string& path);

// Exactly `size` bytes at `offset`; nothing when the file ends sooner or cannot be read (for
// probes, which take an unreadable file as a file of another kind).
std::optional<std::string> read_exact_at(int fd, std::uint64_t offset, std::size_t size);


}  // namespace ombrix
