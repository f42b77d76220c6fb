// Positions on the old Japanese geodetic datum moved onto WGS 84.
//
// The units of the era recorded on the Tokyo datum (Bessel 1841 ellipsoid),
// which lies about 450 m off WGS 84 around Tokyo. The shift is EPSG's
// transformation 15484, Tokyo to WGS 84: a translation of the Earth-centred
// coordinates, with the height taken as 0 and dropped afterwards.
#pragma once

#include <cstdint>
#include <span>

// A batch's loops are built twice where the processor is known only at
// run time: for every x86-64 processor, and for those with AVX2, whose
// vectors hold four numbers, not two. Neither fuses a product into a sum
// (that needs FMA, which is not asked for), and each step is IEEE
// arithmetic in the same order, so both give the same bits. With GCC the
// choice reads what the dynamic loader found out about the processor when
// the program started. GCC's target_clones ask the processor again
// (CPUID), which a virtual machine answers slowly: tens of microseconds a
// run. glibc's header for it is C's, which clang does not take as C++:
// clang's builds, for tests, ask the processor.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)
#define NAVLOG_WIDE_VECTORS 1
#if !defined(__clang__)
#include <sys/platform/x86.h>
#endif
#else
#define NAVLOG_WIDE_VECTORS 0
#endif

namespace navlog::exporter {

#if NAVLOG_WIDE_VECTORS
// Whether the processor and the system run AVX2.
inline bool wide_vectors() {
#if defined(__clang__)
    return __builtin_cpu_supports("avx2");
#else
    return CPU_FEATURE_ACTIVE(AVX2);
#endif
}
#endif

// Longitude first, as in a track file's record and in GeoJSON.
struct Position {
    double longitude;  // degrees, east positive
    double latitude;   // degrees, north positive
};

// The ellipsoids of both datums.
struct Ellipsoid {
    double a;  // semi-major axis, metres
    double inverse_flattening;
    constexpr double e2() const {
        double f = 1 / inverse_flattening;
        return f * (2 - f);
    }
};
inline constexpr Ellipsoid BESSEL_1841{6377397.155, 299.1528128};
inline constexpr Ellipsoid WGS_84{6378137.0, 298.257223563};

struct SinCos {
    double sin, cos;
};

// The sine and cosine of an angle in degrees.
SinCos sincos_degrees(double degrees);
// The same of an angle in eighths of an arc-second, as a track file counts.
SinCos sincos_counts(std::uint32_t count);

// A position with the sines and cosines of its latitude and longitude,
// which the shift finds on its way and the distance needs.
struct Located {
    Position position;
    SinCos latitude, longitude;
};
Located located(Position p);

// The shift of positions with their sines and cosines. Each is found on its
// own, whatever comes before or after it. Many at once give what each gives
// alone, bit for bit: each step of the work then runs over all of them, so
// that the processor works on several points' arithmetic together.
Located shift_to_wgs84(const Located &tokyo);
// wgs84 has room for as many as tokyo holds.
void shift_to_wgs84(std::span<const Located> tokyo, std::span<Located> wgs84);

// One position on its own.
Position tokyo_to_wgs84(Position tokyo);

}  // namespace navlog::exporter
