#pragma once
// The process's own memory: its mappings, reads that survive unreadable addresses, and writes
// into pages that the program's image maps read-only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MemoryRegion {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;  // one past the last byte
    bool readable = false;
    bool writable = false;
    bool executable = false;
    // Part of a loaded segment of the program or of a shared object it uses (its code, its
    // constants, its data): the program's image rather than memory it allocated or a file it
    // mapped to read.
    bool image = false;
    std::string path;  // the mapped file; empty for memory that no file backs
};

// The process's mappings in address order; empty when they cannot be read.
std::vector<MemoryRegion> memory_regions();

// Copies count bytes from the address into out. False when any of them cannot be read; the
// read never faults, whatever the address (a crash handler reads arbitrary pointers with it).
bool read_memory(std::uintptr_t address, void* out, std::size_t count);

// Writes the bytes at the address even where its pages are mapped read-only: each page is
// made writable for the write and then given its own protection back. False (nothing
// written) when a page is not mapped or its protection cannot be changed.
bool write_protected_memory(void* address, const void* bytes, std::size_t count);

}  // namespace platform
