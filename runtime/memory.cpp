// Array storage. Small arrays share one malloc block with their descriptor;
// arrays of 1 MiB or more get a mapping of their own, 2 MiB-aligned, so that
// freeing returns it at once, and offered to transparent huge pages while the
// kernel has free 2 MiB blocks for it.
//
// Huge pages make the first touch of a large array some 7 times faster
// (0.017 s against 0.12 s for 400 MiB), but when the free memory is cut up
// into smaller blocks, the kernel (with its defrag setting at madvise) first
// compacts memory for them, which can take 3 to 4 times as long as small
// pages would (bench/huge_pages.sh). So they are asked for only when
// /proc/buddyinfo shows enough free blocks of 2 MiB or more; the environment
// variable VYR_HUGE_PAGES=0 turns them off altogether.
//
// An array larger than the machine's memory and swap together, or than the
// room the process's address-space limit leaves, is refused before anything
// is mapped: with the kernel overcommitting, the mapping would succeed and
// filling it (a 100-byte file can declare terabytes) would end in the
// out-of-memory kill.
//
//     VYR_ARRAY *a = alloc_array(4, 1, dims, 100, true);  // 100 zeroed LONGs
//     free_array(a);
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace vyr::rt {
namespace detail {

namespace {

constexpr VYR_MEMINT map_threshold = VYR_MEMINT(1) << 20;
constexpr size_t huge_page = size_t(2) << 20;

// The descriptor and what the runtime needs to free the storage.
struct ArrayBox {
    VYR_ARRAY arr;
    size_t map_len; // 0: the data follow the box in the same malloc block
    void *map_base;
};

constexpr size_t box_space = (sizeof(ArrayBox) + 15) & ~size_t(15);

MemoryStats stats{};

std::int64_t fail_countdown = 0; // fail_nth_allocation's n, counting down
bool failure_spent = false;

[[noreturn]] void no_memory(VYR_MEMINT bytes) {
    raise(HostError::NOMEM,
          routine_prefix() + "cannot allocate an array of " + std::to_string(bytes) + " bytes.");
}

// Refuses bytes that the machine or the process's limit could never hold.
void refuse_beyond_machine(VYR_MEMINT bytes) {
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        unsigned __int128 total = (static_cast<unsigned __int128>(si.totalram) + si.totalswap) * si.mem_unit;
        if (total > 0 && static_cast<unsigned __int128>(bytes) > total)
            raise(HostError::NOMEM, routine_prefix() + "an array of " + std::to_string(bytes) +
                                        " bytes is more than the memory and swap of this machine.");
    }
    // What the limit leaves beside what the process has mapped already.
    struct rlimit rl {};
    if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return;
    unsigned long long used = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        if (std::fscanf(f, "%llu", &pages) == 1) used = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
    unsigned long long room = used < rl.rlim_cur ? rl.rlim_cur - used : 0;
    if (static_cast<unsigned long long>(bytes) > room)
        raise(HostError::NOMEM, routine_prefix() + "an array of " + std::to_string(bytes) +
                                    " bytes is more than the address-space limit of this process leaves.");
}

// The bytes in free blocks of 2 MiB or more, over every zone, as
// /proc/buddyinfo tells them (one line per zone: the free blocks of order 0,
// 1, 2, ...); -1 when it cannot be read.
long long free_in_huge_blocks() {
    std::FILE *f = std::fopen("/proc/buddyinfo", "r");
    if (!f) return -1;
    long long bytes = 0;
    bool any = false;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        char *p = std::strstr(line, "zone");
        if (!p) continue;
        p += 4;
        while (*p == ' ') p++;
        while (*p && *p != ' ') p++; // the zone's name
        for (int order = 0;; order++) {
            char *end;
            long long n = std::strtoll(p, &end, 10);
            if (end == p) break;
            p = end;
            if (order >= 9) bytes += n * (4096LL << order);
            any = true;
        }
    }
    std::fclose(f);
    return any ? bytes : -1;
}

// Whether to ask for huge pages for a new mapping of len bytes. The kernel's
// free blocks are read at most every 100 ms, and what was granted since is
// counted off, so that a burst of large arrays reads the file once.
bool huge_pages_for(size_t len) {
    static int wanted = -1; // VYR_HUGE_PAGES, read once
    if (wanted < 0) {
        const char *e = std::getenv("VYR_HUGE_PAGES");
        wanted = e && std::strcmp(e, "0") == 0 ? 0 : 1;
    }
    if (!wanted) return false;
    static long long free_bytes = 0;
    static std::chrono::steady_clock::time_point read_at{};
    auto now = std::chrono::steady_clock::now();
    if (read_at == std::chrono::steady_clock::time_point{} || now - read_at > std::chrono::milliseconds(100)) {
        free_bytes = free_in_huge_blocks();
        read_at = now;
    }
    if (free_bytes < 0) return true; // not told: the kernel decides
    // A margin of a quarter: the blocks are the whole machine's.
    if (free_bytes < static_cast<long long>(len + len / 4)) return false;
    free_bytes -= static_cast<long long>(len);
    return true;
}

void *map_aligned(size_t len) {
    size_t span = len + huge_page;
    void *p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto base = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t aligned = (base + huge_page - 1) & ~(std::uintptr_t(huge_page) - 1);
    if (aligned > base) munmap(p, aligned - base);
    std::uintptr_t end = aligned + len;
    std::uintptr_t span_end = base + span;
    if (span_end > end) munmap(reinterpret_cast<void *>(end), span_end - end);
    void *a = reinterpret_cast<void *>(aligned);
    if (huge_pages_for(len)) madvise(a, len, MADV_HUGEPAGE); // a hint; refusal changes nothing
    return a;
}

} // namespace

VYR_MEMINT checked_count(int n_dim, const VYR_MEMINT *dims, VYR_MEMINT elt_len) {
    if (n_dim < 1 || n_dim > VYR_MAX_ARRAY_DIM) {
        raise(HostError::BADARRDNUM, routine_prefix() + "an array has 1 to 8 dimensions, not " +
                                         std::to_string(n_dim) + ".");
    }
    VYR_MEMINT n = 1;
    bool too_big = false;
    for (int i = 0; i < n_dim; i++) {
        if (dims[i] < 1) {
            raise(HostError::BADDIM, routine_prefix() + "dimension " + std::to_string(i + 1) + " is " +
                                         std::to_string(dims[i]) + "; every dimension must be at least 1.");
        }
        if (__builtin_mul_overflow(n, dims[i], &n)) too_big = true;
    }
    VYR_MEMINT bytes;
    if (too_big || __builtin_mul_overflow(n, elt_len, &bytes) || bytes > (VYR_MEMINT(1) << 46)) {
        raise(HostError::NOMEM, routine_prefix() + "an array of those dimensions is too large.");
    }
    return n;
}

VYR_ARRAY *alloc_array(VYR_MEMINT elt_len, int n_dim, const VYR_MEMINT *dims, VYR_MEMINT n_elts,
                       bool zero) {
    VYR_MEMINT bytes = elt_len * n_elts; // checked_count has bounded it
    if (injected_failure()) no_memory(bytes);
    ArrayBox *box;
    char *data;
    if (bytes >= map_threshold) {
        refuse_beyond_machine(bytes);
        size_t len = (static_cast<size_t>(bytes) + huge_page - 1) & ~(huge_page - 1);
        box = static_cast<ArrayBox *>(std::malloc(sizeof(ArrayBox)));
        if (!box) no_memory(bytes);
        data = static_cast<char *>(map_aligned(len));
        if (!data) {
            std::free(box);
            no_memory(bytes);
        }
        box->map_len = len;
        box->map_base = data;
        stats.mapped_arrays++;
        // Fresh anonymous pages read as zero: zeroing them would only touch them.
    } else {
        box = static_cast<ArrayBox *>(std::malloc(box_space + static_cast<size_t>(bytes)));
        if (!box) no_memory(bytes);
        data = reinterpret_cast<char *>(box) + box_space;
        box->map_len = 0;
        box->map_base = nullptr;
        if (zero) std::memset(data, 0, static_cast<size_t>(bytes));
    }
    VYR_ARRAY &a = box->arr;
    a.elt_len = elt_len;
    a.arr_len = bytes;
    a.n_elts = n_elts;
    a.data = data;
    a.n_dim = static_cast<uint8_t>(n_dim);
    for (int i = 0; i < VYR_MAX_ARRAY_DIM; i++) a.dim[i] = i < n_dim ? dims[i] : 0;
    a.host = box;
    stats.live_arrays++;
    stats.array_allocations++;
    stats.live_array_bytes += bytes;
    return &a;
}

void free_array(VYR_ARRAY *a) {
    auto *box = static_cast<ArrayBox *>(a->host);
    VYR_ASSERT(box && &box->arr == a);
    stats.live_arrays--;
    stats.live_array_bytes -= a->arr_len;
    if (box->map_len) {
        munmap(box->map_base, box->map_len);
        stats.mapped_arrays--;
    }
    a->host = nullptr;
    std::free(box);
}

void count_temp(int delta) { stats.live_temps += delta; }

void count_struct_def(int delta) { stats.live_struct_defs += delta; }

void count_string(int delta) { stats.live_strings += delta; }

bool injected_failure() {
    if (fail_countdown == 0 || --fail_countdown != 0) return false;
    failure_spent = true;
    return true;
}

} // namespace detail

MemoryStats memory_stats() { return detail::stats; }

void fail_nth_allocation(std::int64_t n) {
    detail::fail_countdown = n > 0 ? n : 0;
    detail::failure_spent = false;
}

bool allocation_failure_spent() { return detail::failure_spent; }

} // namespace vyr::rt
