// Micro-benchmarks: the coordinate conversion, and listing the largest
// track file into /dev/null.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dms.hpp"
#include "listing.hpp"
#include "trackfile.hpp"

namespace {

void BM_ToDms(benchmark::State &state) {
    std::uint32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(navlog::to_dms(count));
        count = (count + 40503) & 0xFFFFFF;
    }
}
BENCHMARK(BM_ToDms);

// A file that counts 65535 points and stores them all.
std::string largest_file() {
    std::string bytes(navlog::POINTS_OFFSET + 65535 * navlog::POINT_RECORD_SIZE, '\0');
    bytes.replace(0, 8, navlog::TRACK_SIGNATURE);
    bytes[navlog::POINT_COUNT_OFFSET] = '\xFF';
    bytes[navlog::POINT_COUNT_OFFSET + 1] = '\xFF';
    std::uint32_t x = 12345;
    for (std::size_t i = navlog::POINTS_OFFSET; i < bytes.size(); ++i) {
        x = x * 1103515245 + 12345;
        bytes[i] = static_cast<char>(x >> 16);
    }
    return bytes;
}

void BM_ListLargestFile(benchmark::State &state) {
    std::FILE *file = std::tmpfile();
    std::string bytes = largest_file();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // The listing prints to standard output; the benchmark's own report
    // goes there too once the run is over.
    std::fflush(stdout);
    int saved_stdout = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state) {
        std::rewind(file);
        // list_points closes its stream: give it one of its own each time.
        std::FILE *stream = fdopen(dup(fileno(file)), "rb");
        navlog::TrackHeader header{};
        header.point_count = 65535;
        navlog::list_points(stream, header);
    }
    std::fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    close(null);
    std::fclose(file);
}
BENCHMARK(BM_ListLargestFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
