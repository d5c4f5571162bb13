// First touch of a large anonymous mapping with and without the request for
// transparent huge pages, as the runtime maps arrays of 1 MiB or more
// (bench/huge_pages.sh runs it).
//
//     first_touch touch MIB huge|small REPS   map, touch every page, unmap; prints
//                                             the least and the mean seconds, and
//                                             each (at most 64)
//     first_touch hold MIB SECONDS            map with huge pages, touch, and hold
//                                             the memory that long (takes the free
//                                             2 MiB blocks, fragmenting what is left)
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t huge_page = size_t(2) << 20;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A mapping of len bytes aligned to 2 MiB, as the runtime makes it.
char *map_aligned(size_t len, bool huge) {
    size_t span = len + huge_page;
    void *p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    auto base = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t aligned = (base + huge_page - 1) & ~(std::uintptr_t(huge_page) - 1);
    if (aligned > base) munmap(p, aligned - base);
    if (base + span > aligned + len) munmap(reinterpret_cast<void *>(aligned + len), base + span - aligned - len);
    if (huge) madvise(reinterpret_cast<void *>(aligned), len, MADV_HUGEPAGE);
    return reinterpret_cast<char *>(aligned);
}

void touch(char *p, size_t len) {
    for (size_t i = 0; i < len; i += 4096) p[i] = 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5 && argc != 4) {
        std::fprintf(stderr, "usage: first_touch touch MIB huge|small REPS | hold MIB SECONDS\n");
        return 2;
    }
    size_t len = static_cast<size_t>(std::atol(argv[2])) << 20;
    if (!std::strcmp(argv[1], "hold")) {
        char *p = map_aligned(len, true);
        touch(p, len);
        std::printf("holding\n");
        std::fflush(stdout);
        sleep(static_cast<unsigned>(std::atoi(argv[3])));
        return 0;
    }
    bool huge = !std::strcmp(argv[3], "huge");
    int reps = std::atoi(argv[4]);
    double least = 1e9, sum = 0, each[64];
    if (reps > 64) reps = 64;
    for (int r = 0; r < reps; r++) {
        double t0 = now();
        char *p = map_aligned(len, huge);
        touch(p, len);
        double t = now() - t0;
        munmap(p, len);
        least = t < least ? t : least;
        sum += t;
        each[r] = t;
    }
    std::printf("%.4f %.4f  (", least, sum / reps);
    for (int r = 0; r < reps; r++) std::printf(r ? " %.4f" : "%.4f", each[r]);
    std::printf(")\n");
    return 0;
}
