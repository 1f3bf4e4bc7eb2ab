#include "tests/platform/stripped_module.h"

#include "tests/support/opaque_function.h"

// The functions follow one another in this order (the module is built so): the own function
// lies past the end of the first exported one.
extern "C" HARVORA_OPAQUE_FUNCTION __attribute__((visibility("default"))) int stripped_module_first(int value)
{
    return value * 3 + 1;
}

namespace {

HARVORA_OPAQUE_FUNCTION void call_from_inside(void (*callback)(void* data), void* data)
{
    callback(data);
    asm volatile("" ::: "memory");  // no tail call: this frame stays on the stack
}

}  // namespace

extern "C" HARVORA_OPAQUE_FUNCTION __attribute__((visibility("default"))) void stripped_module_call(
    void (*callback)(void* data), void* data)
{
    call_from_inside(callback, data);
    asm volatile("" ::: "memory");
}
