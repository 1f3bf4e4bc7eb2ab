#include "foundation/allocator.h"

#include <new>

#include "foundation/error_report.h"
#include "foundation/exception.h"

namespace tovek {

namespace {
Allocator* g_current = nullptr;
}

class DefaultAllocator final : public Allocator {
public:
    DefaultAllocator() : Allocator(DefaultTag{}) {}

protected:
    void* do_allocate(std::size_t size) override { return ::operator new(size, std::nothrow); }
    void do_deallocate(void* pointer) override { ::operator delete(pointer); }
};

Allocator::Allocator(DefaultTag) { g_current = this; }

Allocator& Allocator::default_allocator() {
    static DefaultAllocator* allocator = new DefaultAllocator;  // the bottom, kept to the end
    return *allocator;
}

Allocator::Allocator() {
    default_allocator();
    previous_ = g_current;
    g_current = this;
}

Allocator::~Allocator() {
    if (!previous_) return;  // the default allocator never gives up its place
    if (g_current == this) {
        g_current = previous_;
        return;
    }
    // Destroyed out of order: unlink it so that no allocator above it keeps a dangling link.
    for (Allocator* above = g_current; above; above = above->previous_) {
        if (above->previous_ == this) {
            above->previous_ = previous_;
            break;
        }
    }
}

void* Allocator::allocate(std::size_t size) {
    default_allocator();
    if (void* memory = g_current->do_allocate(size)) return memory;
    const Exception failure("Allocator: Memory allocation failed.");
    report_and_throw(SourceLocation{"..\\src\\tovek\\Allocator", 25, "tovek::Allocator::allocate"}, failure);
}

void Allocator::deallocate(void* pointer) {
    default_allocator();
    g_current->do_deallocate(pointer);
}

}  // namespace tovek
