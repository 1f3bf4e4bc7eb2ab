#pragma once
// The largest single heap allocation, and the bytes of all of them, made while a watch is
// alive, seen through the address sanitizer's allocation hooks: tests show with it that a
// reader allocates by what its file holds, not by what its header claims or by its paths
// copied element after element. Without the sanitizer there is no figure (available()
// is false) and such a test skips.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define HARVORA_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARVORA_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef HARVORA_ALLOCATION_HOOKS
// The sanitizer runtime's own entry point (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_allocation)(const volatile void*, std::size_t),
                                                         void (*on_free)(const volatile void*));
#endif

namespace test_support {

class AllocationWatch {
public:
    AllocationWatch() {
        install();
        largest().store(0);
        total().store(0);
        watching().store(true);
    }
    ~AllocationWatch() { watching().store(false); }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool available() {
#ifdef HARVORA_ALLOCATION_HOOKS
        return install();
#else
        return false;
#endif
    }
    // Bytes of the largest allocation since the watch began.
    std::size_t largest_allocation() const { return largest().load(); }
    // Bytes of every allocation since the watch began, freed or not.
    std::size_t total_allocated() const { return total().load(); }

private:
    static std::atomic<std::size_t>& largest() {
        static std::atomic<std::size_t> bytes{0};
        return bytes;
    }
    static std::atomic<std::size_t>& total() {
        static std::atomic<std::size_t> bytes{0};
        return bytes;
    }
    static std::atomic<bool>& watching() {
        static std::atomic<bool> on{false};
        return on;
    }
    static void on_allocation(const volatile void*, std::size_t size) {
        if (!watching().load(std::memory_order_relaxed)) return;
        total().fetch_add(size, std::memory_order_relaxed);
        std::size_t seen = largest().load(std::memory_order_relaxed);
        while (size > seen && !largest().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    static void on_free(const volatile void*) {}
    // The hooks stay installed for the rest of the process: the sanitizer cannot remove them.
    static bool install() {
#ifdef HARVORA_ALLOCATION_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_allocation, on_free) != 0;
        return installed;
#else
        return false;
#endif
    }
};

}  // namespace test_support
