#pragma once
// Keeps a test function whole and opaque to its callers in every build type: not inlined, not
// cloned, its parameters and result not analysed across the call. Tests that crash on purpose
// or read a frame's parameters need the function to exist as written. GCC spells this noipa;
// clang, which knows no such attribute, keeps a noinline function whole as well.
#if defined(__clang__)
#define HARVORA_OPAQUE_FUNCTION __attribute__((noinline, optnone))
#else
#define HARVORA_OPAQUE_FUNCTION __attribute__((noipa))
#endif
