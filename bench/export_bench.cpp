// Micro-benchmarks of navlog-export's work for one point: the datum shift,
// the odometer's step and a coordinate's text, each over a drive of
// positions that wander from Tokyo station, as compare.sh's track does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geodesy/datum.hpp"
#include "geodesy/distance.hpp"
#include "text/number_text.hpp"

namespace {

using navlog::exporter::Position;

// The generator starts from a fixed seed and wraps modulo 2^32, so each call returns the same 4096
// positions.
std::vector<Position> drive() {
    std::vector<Position> positions;
    std::uint32_t x = 1;
    double latitude = 35.68, longitude = 139.77;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245 + 12345;
        // The remainder is 0 to 200, and the double 100.0 keeps the subtraction from wrapping as
        // unsigned. A step is thus -100 to 100 units of 1/28800 degree: the first x, 1103527590,
        // gives 155 - 100, or 55 units north.
        latitude += ((x >> 16) % 201 - 100.0) / 28800;
        longitude += ((x >> 8) % 201 - 100.0) / 28800;
        positions.push_back({.longitude = longitude, .latitude = latitude});
    }
    return positions;
}

void BM_TokyoToWgs84(benchmark::State &state) {
    const std::vector<Position> positions = drive();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(navlog::exporter::tokyo_to_wgs84(positions[i]));
        i = (i + 1) % positions.size();
    }
}
BENCHMARK(BM_TokyoToWgs84);

void BM_OdometerAdd(benchmark::State &state) {
    const std::vector<Position> positions = drive();
    // Kept across iterations, so that every add after the first measures a segment; the wrap to
    // index 0 measures one from the last position back to the first.
    navlog::exporter::Odometer odometer;
    std::size_t i = 0;
    for (auto _ : state) {
        odometer.add(positions[i]);
        i = (i + 1) % positions.size();
    }
    // Using the sum keeps the additions from being optimised away.
    benchmark::DoNotOptimize(odometer.metres());
}
BENCHMARK(BM_OdometerAdd);

void BM_PutCoordinate(benchmark::State &state) {
    const std::vector<Position> positions = drive();
    char text[navlog::exporter::COORDINATE_ROOM];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(navlog::exporter::put_coordinate(text, positions[i].latitude));
        // Nothing reads text, so this makes its stores count as seen.
        benchmark::ClobberMemory();
        i = (i + 1) % positions.size();
    }
}
BENCHMARK(BM_PutCoordinate);

}  // namespace

BENCHMARK_MAIN();
