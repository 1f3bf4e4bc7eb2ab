#pragma once
// LUMO_TARGET_CLONES marks a hot loop to be built once for the baseline and once for AVX2
// on x86-64; the loader picks the best the processor has. Left out under the sanitizers,
// whose start-up runs before the picking.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer) && !__has_feature(memory_sanitizer)
#define LUMO_TARGET_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#else
#define LUMO_TARGET_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef LUMO_TARGET_CLONES
#define LUMO_TARGET_CLONES
#endif
