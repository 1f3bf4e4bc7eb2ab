#pragma once
// A stack of memory providers. The most recently constructed allocator serves
// Allocator::allocate(); destroying it hands the place back to the one before it. The bottom
// of the stack is the default allocator (operator new and delete), made on first use.
#include <cstddef>

namespace tovek {

class Allocator {
public:
    Allocator();
    virtual ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Memory from the current allocator. When it gives none, the failure is reported and
    // Exception "Allocator: Memory allocation failed." is thrown.
    static void* allocate(std::size_t size);
    static void deallocate(void* pointer);

protected:
    virtual void* do_allocate(std::size_t size) = 0;
    virtual void do_deallocate(void* pointer) = 0;

private:
    struct DefaultTag {};
    explicit Allocator(DefaultTag);
    friend class DefaultAllocator;
    static Allocator& default_allocator();

    Allocator* previous_ = nullptr;
};

}  // namespace tovek
