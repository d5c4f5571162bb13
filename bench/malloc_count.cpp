// An LD_PRELOAD shim that counts the heap allocations of a process and
// reports them at exit on standard error:
//
//     LD_PRELOAD=build/bench/libmalloc_count.so vyr loop.vyr
//     malloc_count: 1234 allocations, 2 of at least 1048576 bytes
//
// Running a loop of N and of 2N reads and comparing the counts shows what one
// read allocates. MALLOC_COUNT_MIN sets the size counted as large.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> all{0}, large{0};
size_t large_min = 1 << 20;

using malloc_fn = void *(*)(size_t);
using calloc_fn = void *(*)(size_t, size_t);
using realloc_fn = void *(*)(void *, size_t);

malloc_fn real_malloc;
calloc_fn real_calloc;
realloc_fn real_realloc;

// dlsym may itself call calloc before real_calloc is known; serve that from
// a small static pool.
alignas(16) char pool[4096];
size_t pool_used;

void count(size_t n) {
    all++;
    if (n >= large_min) large++;
}

__attribute__((constructor)) void init() {
    real_malloc = reinterpret_cast<malloc_fn>(dlsym(RTLD_NEXT, "malloc"));
    real_calloc = reinterpret_cast<calloc_fn>(dlsym(RTLD_NEXT, "calloc"));
    real_realloc = reinterpret_cast<realloc_fn>(dlsym(RTLD_NEXT, "realloc"));
    if (const char *m = std::getenv("MALLOC_COUNT_MIN")) large_min = std::strtoul(m, nullptr, 10);
}

__attribute__((destructor)) void report() {
    std::fprintf(stderr, "malloc_count: %ld allocations, %ld of at least %zu bytes\n", all.load(),
                 large.load(), large_min);
}

} // namespace

extern "C" {

void *malloc(size_t n) {
    if (!real_malloc) init();
    count(n);
    return real_malloc(n);
}

void *calloc(size_t k, size_t n) {
    if (!real_calloc) {
        size_t bytes = (k * n + 15) & ~size_t{15};
        if (pool_used + bytes > sizeof pool) return nullptr;
        void *p = pool + pool_used;
        pool_used += bytes;
        return p;
    }
    count(k * n);
    return real_calloc(k, n);
}

void *realloc(void *p, size_t n) {
    if (!real_realloc) init();
    count(n);
    return real_realloc(p, n);
}

} // extern "C"
