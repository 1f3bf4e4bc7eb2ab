/*
 * Lists the process's own memory mappings and reads or overwrites that memory, reporting unmapped
 * addresses as failures. memory_regions() parses the system's map text and marks the regions that
 * overlap loaded program segments. read_memory() lets the kernel do the copying, so an unreadable
 * address comes back as an error, with a pipe as the second way. write_protected_memory() takes
 * the present protections from memory_regions(), opens the pages for writing, copies, and puts the
 * protections back.
 */
#include "platform/memory.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/crash.h"
#include "platform/posix_util.h"

namespace platform {

namespace {

using AddressRange = std::pair<std::uintptr_t, std::uintptr_t>;

// Asked once and kept. The rounding masks used with it rely on the size being a power of two.
std::uintptr_t page_size() {
    static const auto size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

int collect_loaded_segments(dl_phdr_info* info, std::size_t, void* data) {
    auto* ranges = static_cast<std::vector<AddressRange>*>(data);
    const std::uintptr_t page = page_size();
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || header.p_memsz == 0)
            continue;
        const std::uintptr_t first = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t last = first + header.p_memsz;
        // Rounds out to whole pages, as mappings are: with 4096-byte pages, a segment of 0x2000
        // bytes at 0x1234 ends at 0x3234 and becomes 0x1000 to 0x4000.
        ranges->emplace_back(first & ~(page - 1), (last + page - 1) & ~(page - 1));
    }
    // Anything but 0 would end the walk at this object.
    return 0;
}

// The page ranges of every loaded segment of the program and its shared objects.
std::vector<AddressRange> loaded_segments() {
    std::vector<AddressRange> ranges;
    ::dl_iterate_phdr(&collect_loaded_segments, &ranges);
    return ranges;
}

bool parse_region(const std::string& line, MemoryRegion& region) {
    unsigned long start = 0, end = 0;
    char permissions[5] = {};
    int path_at = 0;
    // The skipped fields and %n are not counted, so 3 means both addresses and the permissions
    // were read. %n stores where the path begins; path_at stays 0 if matching stops sooner.
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &start, &end, permissions, &path_at) < 3)
        return false;
    region.start = start;
    region.end = end;
    region.readable = permissions[0] == 'r';
    region.writable = permissions[1] == 'w';
    region.executable = permissions[2] == 'x';
    // Names such as [heap] and lines without a name leave the path unset. A path is taken to the
    // end of the line, spaces included.
    if (path_at > 0 && static_cast<std::size_t>(path_at) < line.size() &&
        line[static_cast<std::size_t>(path_at)] == '/')
        region.path = line.substr(static_cast<std::size_t>(path_at));
    return true;
}

int protection_of(const MemoryRegion& region) {
    return (region.readable ? PROT_READ : 0) | (region.writable ? PROT_WRITE : 0) | (region.executable ? PROT_EXEC : 0);
}

// Where process_vm_readv is refused (a sandbox), a pipe tells readable bytes apart: writing
// from an unreadable address fails with EFAULT instead of faulting.
bool read_memory_through_pipe(std::uintptr_t address, void* out, std::size_t count) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    auto* target = static_cast<unsigned char*>(out);
    bool ok = true;
    while (ok && count > 0) {
        // At most 4096 bytes go in, and they are all taken out before the next pass, so the write
        // meets an empty pipe and does not block.
        const std::size_t chunk = count < 4096 ? count : 4096;
        const ssize_t written =
            posix::retry_on_interrupt([&] { return ::write(ends[1], reinterpret_cast<const void*>(address), chunk); });
        // A write that runs into an unreadable page may be short; the next pass then starts at
        // that page and fails, with the bytes before it already in out.
        ok = written > 0;
        std::size_t got = 0;
        while (ok && got < static_cast<std::size_t>(written)) {
            const ssize_t read = posix::retry_on_interrupt(
                [&] { return ::read(ends[0], target + got, static_cast<std::size_t>(written) - got); });
            ok = read > 0;
            if (ok)
                got += static_cast<std::size_t>(read);
        }
        if (ok) {
            address += got;
            target += got;
            count -= got;
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return ok;
}

}  // namespace

std::vector<MemoryRegion> memory_regions() {
    std::vector<MemoryRegion> regions;
    const std::string maps = memory_maps_text();
    const std::vector<AddressRange> segments = loaded_segments();
    std::size_t line_start = 0;
    while (line_start < maps.size()) {
        std::size_t line_end = maps.find('\n', line_start);
        if (line_end == std::string::npos)
            line_end = maps.size();
        MemoryRegion region;
        if (parse_region(maps.substr(line_start, line_end - line_start), region)) {
            // Both ranges exclude their end, so a region starting at 0x4000 does not overlap a
            // segment ending there.
            for (const auto& [first, last] : segments)
                if (region.start < last && first < region.end)
                    region.image = true;
            regions.push_back(std::move(region));
        }
        line_start = line_end + 1;
    }
    return regions;
}

bool read_memory(std::uintptr_t address, void* out, std::size_t count) {
    if (count == 0)
        return true;
    // Refuses a range that wraps round the end of the address space.
    if (address + count < address)
        return false;
    iovec local{out, count};
    iovec remote{reinterpret_cast<void*>(address), count};
    const ssize_t read =
        posix::retry_on_interrupt([&] { return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0); });
    // A short count means part of the range was unreadable: a failure, though out may be partly
    // filled.
    if (read >= 0)
        return static_cast<std::size_t>(read) == count;
    // EFAULT is an answer about the address itself; after other errors the pipe is tried.
    if (errno == EFAULT)
        return false;
    return read_memory_through_pipe(address, out, count);
}

bool write_protected_memory(void* address, const void* bytes, std::size_t count) {
    if (count == 0)
        return true;
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    if (first + count < first)
        return false;
    const std::uintptr_t page = page_size();
    const std::uintptr_t first_page = first & ~(page - 1);
    // With 4096-byte pages, 4 bytes at 0x1FFE cover 0x1000 to 0x3000, two pages.
    const std::uintptr_t end_page = (first + count + page - 1) & ~(page - 1);

    // Each page's protection as it is now, to give back after the write.
    std::vector<std::pair<std::uintptr_t, int>> pages;
    const std::vector<MemoryRegion> regions = memory_regions();
    // Each page is looked up before protections are changed, so a hole in the range fails with
    // nothing to undo. Pages are recorded singly because neighbours may differ in protection.
    for (std::uintptr_t at = first_page; at < end_page; at += page) {
        const MemoryRegion* holder = nullptr;
        for (const MemoryRegion& region : regions)
            if (region.start <= at && at < region.end)
                holder = &region;
        if (holder == nullptr)
            return posix::fail_with(EFAULT);
        pages.emplace_back(at, protection_of(*holder));
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Read and write are added to what the page already allows, so an executable page stays
        // executable while it is written.
        if (::mprotect(reinterpret_cast<void*>(pages[i].first), page, pages[i].second | PROT_READ | PROT_WRITE) != 0) {
            // Saved first, because the calls that give the earlier pages their protection back may
            // change errno.
            const int error = errno;
            for (std::size_t j = 0; j < i; ++j)
                ::mprotect(reinterpret_cast<void*>(pages[j].first), page, pages[j].second);
            return posix::fail_with(error);
        }
    }
    std::memcpy(address, bytes, count);
    for (const auto& [at, protection] : pages)
        ::mprotect(reinterpret_cast<void*>(at), page, protection);
    return true;
}

}  // namespace platform
