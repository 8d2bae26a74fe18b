// The quantity core: arithmetic on (multiplier, power) pairs, the product
// and quotient tables, and the number texts.
#include "quantity.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace mensorium {

const KindInfo* g_kind_info[kKindCount] = {};

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Float: return "FloatQuantity";
#define MENSORIUM_KIND_NAME(name, n) \
    case Kind::name: return #name "Quantity";
        MENSORIUM_KINDS(MENSORIUM_KIND_NAME)
#undef MENSORIUM_KIND_NAME
    }
    return "FloatQuantity";
}

const char* quantity_error_name(QuantityError e) {
    switch (e) {
        case QuantityError::Add: return "AddError";
        case QuantityError::Sub: return "SubError";
        case QuantityError::Mul: return "MulError";
        case QuantityError::Div: return "DivError";
        case QuantityError::Sqrt: return "SqrtError";
        case QuantityError::Comparison: return "ComparisonError";
    }
    return "AddError";
}

// ---- decimal split and aligned sums ----------------------------------------------

namespace {

// log10 is the slowest step of most operations.  Away from the points where
// floor, round or ceiling of log10|x| changes, the answer follows from the
// binary exponent and a comparison with a power of ten; within a relative
// margin of those points (far wider than the error of the C library's
// log10) the library's log10 decides, so every result is the one log10
// gives.
constexpr int kPowMin = -300;
constexpr int kPowMax = 300;
constexpr auto kPow10 = [] {
    std::array<double, kPowMax - kPowMin + 2> t{};
    for (int i = kPowMin; i <= kPowMax + 1; ++i) t[static_cast<size_t>(i - kPowMin)] = pow10i(i);
    return t;
}();
constexpr double kMargin = 1e-11;
constexpr int kUndecided = INT32_MIN;

inline double table_pow10(int k) { return kPow10[static_cast<size_t>(k - kPowMin)]; }

// floor(log10(a)) for a > 0, or kUndecided near a power of ten or outside
// the table.
inline int fast_floor_log10(double a) {
    if (!(a >= 1e-290 && a <= 1e290)) return kUndecided;
    // a lies in [2^e, 2^(e + 1)) with e its unbiased binary exponent (a is
    // a normal number here); floor(e * log10(2)) starts the search.
    int e = static_cast<int>((std::bit_cast<uint64_t>(a) >> 52) & 0x7ff) - 1023;
    int k = (e * 78913) >> 18;
    while (a >= table_pow10(k + 1)) ++k;
    while (a < table_pow10(k)) --k;
    if (a <= table_pow10(k) * (1.0 + kMargin) || a >= table_pow10(k + 1) * (1.0 - kMargin)) return kUndecided;
    return k;
}

// round(log10(a)) for a > 0: the boundaries lie at 10^(k + 1/2).
inline int fast_round_log10(double a) {
    int k = fast_floor_log10(a);
    if (k == kUndecided) return kUndecided;
    double half = table_pow10(k) * kSqrt10;
    if (a >= half * (1.0 - kMargin) && a <= half * (1.0 + kMargin)) return kUndecided;
    return a > half ? k + 1 : k;
}

}  // namespace

int32_t floor_exponent(double x) {
    if (x == 0.0 || std::isinf(x)) return 0;
    double a = std::fabs(x);
    int k = fast_floor_log10(a);
    if (k != kUndecided) return k;
    return saturate_i32(std::floor(std::log10(a)));
}

int32_t round_exponent(double x) {
    if (x == 0.0 || std::isinf(x)) return 0;
    double a = std::fabs(x);
    int k = fast_round_log10(a);
    if (k != kUndecided) return k;
    return saturate_i32(std::round(std::log10(a)));
}

int32_t ceil_exponent(double x) {
    double a = std::fabs(x);
    int k = fast_floor_log10(a);
    if (k != kUndecided) return k + 1;  // never an exact power of ten here
    return saturate_i32(std::ceil(std::log10(a)));
}

namespace {

// x / 10^k, in two steps where 10^k alone would underflow to zero (values
// below about 1e-308); every other value takes the single step.
double divide_pow10(double x, int32_t k) {
    double d = pow10i(k);
    if (d != 0.0 && !std::isinf(d)) return x / d;
    int32_t k1 = k / 2;
    int32_t k2 = wrap_sub(k, k1);
    return (x / pow10i(k1)) / pow10i(k2);
}

}  // namespace

double scale_pow10_steps(double m, int32_t n) {
    // ceil(|n| / 308) steps of n / steps each (truncated, the last takes the
    // rest): every factor 10^s is a finite non-zero double.  Once the
    // running product is zero, infinite or NaN, later factors cannot change
    // it.
    int64_t rest = n;
    int64_t steps = ((rest < 0 ? -rest : rest) + 307) / 308;
    for (; steps > 1; --steps) {
        int64_t s = rest / steps;
        m = m * pow10i(static_cast<int32_t>(s));
        rest -= s;
        if (m == 0.0 || !std::isfinite(m)) return m;
    }
    return m * pow10i(static_cast<int32_t>(rest));
}

Split split_decimal(double x) {
    if (x == 0.0) return {0.0, 0};
    int32_t k = floor_exponent(x);
    return {divide_pow10(x, k), k};
}

Pair split_out_of_band(double m, int32_t p) {
    if (m == 0.0 || !std::isfinite(m)) return {m, p};
    Split s = split_decimal(m);
    return {s.m, wrap_add(p, s.k)};
}

static Pair renormalise(double s, int32_t P) {
    if (std::fabs(s) < kEpsilon) return {s, P};
    int32_t k = round_exponent(s);
    return {s / pow10i(k), wrap_add(P, k)};
}

// With exactly one zero operand (of either sign), a sum or difference is the
// other operand's own pair, negated when it is subtracted: aligning it on the
// zero's power and rounding again would change its last bits, or lose it
// outright where the zero holds a far larger power.
static bool one_zero(double m1, double m2) {
    // The product screens out the common case of two non-zero multipliers in
    // one comparison; a product that underflows to zero or is NaN (an
    // infinity times zero) goes on to the exact test.
    return !(std::fabs(m1 * m2) > 0.0) && (m1 == 0.0) != (m2 == 0.0);
}

// An aligned sum or difference that is NaN although only one operand is
// infinite (the infinity met a power of ten that underflowed to zero) is
// that infinity with its own power, negated when it is subtracted.
static Pair nan_or_infinity(double r, int32_t P, double m1, int32_t p1, double m2, int32_t p2, double sign2) {
    if (std::isinf(m1) && std::isfinite(m2)) return {m1, p1};
    if (std::isinf(m2) && std::isfinite(m1)) return {sign2 * m2, p2};
    return renormalise(r, P);
}

Pair value_add(int32_t p1, int32_t p2, double m1, double m2) {
    if (one_zero(m1, m2)) [[unlikely]]
        return m1 == 0.0 ? Pair{m2, p2} : Pair{m1, p1};
    int32_t P = p1 > p2 ? p1 : p2;
    double a = pow10i(wrap_sub(p1, P)) * m1;
    double b = pow10i(wrap_sub(p2, P)) * m2;
    double s = a + b;
    if (std::isnan(s)) [[unlikely]]
        return nan_or_infinity(s, P, m1, p1, m2, p2, 1.0);
    return renormalise(s, P);
}

Pair value_sub(int32_t p1, int32_t p2, double m1, double m2) {
    if (one_zero(m1, m2)) [[unlikely]]
        return m1 == 0.0 ? Pair{-m2, p2} : Pair{m1, p1};
    // Aligned on the mean of the two powers (32-bit sum, halved toward zero).
    int32_t P = wrap_add(p1, p2) / 2;
    double f1 = pow10i(wrap_sub(p1, P));
    double f2 = pow10i(wrap_sub(p2, P));
    double d = f1 * m1 - f2 * m2;
    if (std::isinf(f1) || std::isinf(f2) || (!std::isfinite(d) && std::isfinite(m1) && std::isfinite(m2))) {
        // The powers lie so far apart that the mean alignment leaves the
        // float range (a factor or an aligned term overflows although both
        // values are finite): align on the larger power instead.
        P = p1 > p2 ? p1 : p2;
        f1 = pow10i(wrap_sub(p1, P));
        f2 = pow10i(wrap_sub(p2, P));
        d = f1 * m1 - f2 * m2;
    }
    if (std::isnan(d)) [[unlikely]]
        return nan_or_infinity(d, P, m1, p1, m2, p2, -1.0);
    return renormalise(d, P);
}

bool value_eq(double m1, int32_t p1, double m2, int32_t p2) {
    double A = scale_pow10(m1, p1);
    double B = scale_pow10(m2, p2);
    if (A == B) return true;
    if (std::isinf(A) || std::isinf(B)) return false;
    return std::fabs(A - B) <= std::fabs(scale_pow10(m1, wrap_sub(p1, 9)));
}

Pair value_from_unit(double x, const UnitRow& u) {
    if (std::isinf(x)) return {x, 0};
    if (x == 0.0) return {0.0, 0};
    Split s = split_decimal(x);
    return {s.m * u.factor, wrap_add(s.k, u.in)};
}

QuantityResult quantity_add(const Quantity& a, const Quantity& b) {
    if (a.kind != b.kind) return QuantityResult::failure(QuantityError::Add);
    if (a.kind == Kind::Float) return QuantityResult::success({Kind::Float, a.multiplier + b.multiplier, 0});
    Pair r = value_add(a.power, b.power, a.multiplier, b.multiplier);
    return QuantityResult::success({a.kind, r.m, r.p});
}

QuantityResult quantity_sub(const Quantity& a, const Quantity& b) {
    if (a.kind != b.kind) return QuantityResult::failure(QuantityError::Sub);
    if (a.kind == Kind::Float) return QuantityResult::success({Kind::Float, a.multiplier - b.multiplier, 0});
    Pair r = value_sub(a.power, b.power, a.multiplier, b.multiplier);
    return QuantityResult::success({a.kind, r.m, r.p});
}

bool quantity_eq(const Quantity& a, const Quantity& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::Float) return a.multiplier == b.multiplier;
    return value_eq(a.multiplier, a.power, b.multiplier, b.power);
}

QuantityResult quantity_sqrt(const Quantity& a) {
    Kind result;
    switch (a.kind) {
        case Kind::Float: return QuantityResult::success({Kind::Float, std::sqrt(a.multiplier), 0});
        case Kind::AreaOfMoment: result = Kind::Area; break;
        case Kind::StressSquared: result = Kind::Stress; break;
        case Kind::InverseArea: result = Kind::InverseDistance; break;
        case Kind::Area: result = Kind::Distance; break;
        default: return QuantityResult::failure(QuantityError::Sqrt);
    }
    Pair r = sqrt_pair(a.multiplier, a.power);
    return QuantityResult::success({result, r.m, r.p});
}

// ---- product and quotient tables ----------------------------------------------

namespace {

constexpr uint8_t kNoRule = 0xFF;
using KindTable = std::array<std::array<uint8_t, kKindCount>, kKindCount>;

struct Rule {
    Kind left, right, result;
};

using K = Kind;

// Products: left x right -> result.
constexpr Rule kProducts[] = {
    {K::ForceDistance, K::Distance, K::ForceArea},
    {K::AreaOfMoment, K::Stress, K::ForceArea},
    {K::Mass, K::VelocitySquared, K::ForceDistance},
    {K::Density, K::Volume, K::Mass},
    {K::Density, K::Acceleration, K::ForcePerVolume},
    {K::AngularAcceleration, K::Time, K::AngularVelocity},
    {K::ForceArea, K::Distance, K::ForceVolume},
    {K::InverseArea, K::AreaOfMoment, K::Area},
    {K::InverseArea, K::Area, K::Float},
    {K::MassPerDistance, K::Distance, K::Mass},
    {K::MassPerDistance, K::Acceleration, K::Stiffness},
    {K::Stress, K::Volume, K::ForceDistance},
    {K::Stress, K::Strain, K::Stress},
    {K::Stress, K::Stress, K::StressSquared},
    {K::Stress, K::Distance, K::Stiffness},
    {K::Stiffness, K::AreaOfMoment, K::ForceVolume},
    {K::Force, K::Area, K::ForceArea},
    {K::Force, K::Distance, K::ForceDistance},
    {K::Compliance, K::ForceArea, K::Volume},
    {K::Compliance, K::Force, K::Distance},
    {K::ForcePerVolume, K::Volume, K::Force},
    {K::ForcePerVolume, K::Area, K::Stiffness},
    {K::ForcePerVolume, K::InverseDistance, K::ForcePerDistancePowerFour},
    {K::ForcePerVolume, K::Distance, K::Stress},
    {K::Area, K::Density, K::MassPerDistance},
    {K::Area, K::Stress, K::Force},
    {K::Area, K::Area, K::AreaOfMoment},
    {K::AngularVelocity, K::Time, K::Angle},
    {K::AngularVelocity, K::Distance, K::Velocity},
    {K::InverseDistance, K::ForceDistance, K::Force},
    {K::InverseDistance, K::Volume, K::Area},
    {K::InverseDistance, K::Stress, K::ForcePerVolume},
    {K::InverseDistance, K::Area, K::Distance},
    {K::InverseDistance, K::InverseDistance, K::InverseArea},
    {K::InverseDistance, K::Distance, K::Float},
    {K::Distance, K::Volume, K::AreaOfMoment},
    {K::Distance, K::InverseArea, K::InverseDistance},
    {K::Distance, K::Strain, K::Distance},
    {K::Distance, K::Stiffness, K::Force},
    {K::Distance, K::Area, K::Volume},
    {K::Distance, K::Distance, K::Area},
    {K::Acceleration, K::Mass, K::Force},
    {K::Acceleration, K::Time, K::Velocity},
    {K::Velocity, K::Time, K::Distance},
    {K::Velocity, K::Velocity, K::VelocitySquared},
    {K::Voltage, K::Charge, K::ForceDistance},
    {K::ForcePerDistancePowerFour, K::Volume, K::Stiffness},
};
static_assert(std::size(kProducts) == 47);

// Quotients: dividend / divisor -> result (kinds of their own and plain
// numbers are handled by the rules in quantity_div).
constexpr Rule kQuotients[] = {
    {K::ForceDistance, K::Mass, K::VelocitySquared},
    {K::ForceDistance, K::Volume, K::Stress},
    {K::ForceDistance, K::Stress, K::Volume},
    {K::ForceDistance, K::Force, K::Distance},
    {K::ForceDistance, K::Charge, K::Voltage},
    {K::ForceDistance, K::Distance, K::Force},
    {K::ForceDistance, K::VelocitySquared, K::Mass},
    {K::ForceDistance, K::Voltage, K::Charge},
    {K::ForceVolume, K::AreaOfMoment, K::Stiffness},
    {K::ForceVolume, K::ForceArea, K::Distance},
    {K::ForceVolume, K::Stiffness, K::AreaOfMoment},
    {K::ForceVolume, K::Distance, K::ForceArea},
    {K::AreaOfMoment, K::Volume, K::Distance},
    {K::AreaOfMoment, K::Area, K::Area},
    {K::AreaOfMoment, K::Distance, K::Volume},
    {K::Mass, K::Density, K::Volume},
    {K::Mass, K::Volume, K::Density},
    {K::Mass, K::MassPerDistance, K::Distance},
    {K::Mass, K::Distance, K::MassPerDistance},
    {K::Volume, K::ForceArea, K::Compliance},
    {K::Volume, K::Compliance, K::ForceArea},
    {K::Volume, K::Area, K::Distance},
    {K::Volume, K::Distance, K::Area},
    {K::ForceArea, K::ForceDistance, K::Distance},
    {K::ForceArea, K::AreaOfMoment, K::Stress},
    {K::ForceArea, K::Stress, K::AreaOfMoment},
    {K::ForceArea, K::Force, K::Area},
    {K::ForceArea, K::Area, K::Force},
    {K::ForceArea, K::Distance, K::ForceDistance},
    {K::StressSquared, K::Stress, K::Stress},
    {K::InverseArea, K::InverseDistance, K::InverseDistance},
    {K::Angle, K::Time, K::AngularVelocity},
    {K::Angle, K::AngularVelocity, K::Time},
    {K::Strain, K::Distance, K::InverseDistance},
    {K::MassPerDistance, K::Density, K::Area},
    {K::MassPerDistance, K::Area, K::Density},
    {K::Stress, K::Strain, K::Stress},
    {K::Stress, K::ForcePerVolume, K::Distance},
    {K::Stress, K::Distance, K::ForcePerVolume},
    {K::Stiffness, K::Volume, K::ForcePerDistancePowerFour},
    {K::Stiffness, K::MassPerDistance, K::Acceleration},
    {K::Stiffness, K::Stress, K::Distance},
    {K::Stiffness, K::ForcePerVolume, K::Area},
    {K::Stiffness, K::Area, K::ForcePerVolume},
    {K::Stiffness, K::Distance, K::Stress},
    {K::Stiffness, K::Acceleration, K::MassPerDistance},
    {K::Stiffness, K::ForcePerDistancePowerFour, K::Volume},
    {K::Force, K::ForceDistance, K::InverseDistance},
    {K::Force, K::Mass, K::Acceleration},
    {K::Force, K::Volume, K::ForcePerVolume},
    {K::Force, K::Stress, K::Area},
    {K::Force, K::Stiffness, K::Distance},
    {K::Force, K::ForcePerVolume, K::Volume},
    {K::Force, K::Area, K::Stress},
    {K::Force, K::InverseDistance, K::ForceDistance},
    {K::Force, K::Distance, K::Stiffness},
    {K::Force, K::Acceleration, K::Mass},
    {K::ForcePerVolume, K::Density, K::Acceleration},
    {K::ForcePerVolume, K::Stress, K::InverseDistance},
    {K::ForcePerVolume, K::InverseDistance, K::Stress},
    {K::ForcePerVolume, K::Acceleration, K::Density},
    {K::Area, K::AreaOfMoment, K::InverseArea},
    {K::Area, K::Volume, K::InverseDistance},
    {K::Area, K::InverseArea, K::AreaOfMoment},
    {K::Area, K::InverseDistance, K::Volume},
    {K::Area, K::Distance, K::Distance},
    {K::AngularVelocity, K::AngularAcceleration, K::Time},
    {K::AngularVelocity, K::Time, K::AngularAcceleration},
    {K::InverseDistance, K::InverseArea, K::Distance},
    {K::InverseDistance, K::Distance, K::InverseArea},
    {K::Distance, K::Time, K::Velocity},
    {K::Distance, K::Force, K::Compliance},
    {K::Distance, K::Compliance, K::Force},
    {K::Distance, K::Area, K::InverseDistance},
    {K::Distance, K::InverseDistance, K::Area},
    {K::Distance, K::Velocity, K::Time},
    {K::Velocity, K::Time, K::Acceleration},
    {K::Velocity, K::AngularVelocity, K::Distance},
    {K::Velocity, K::Distance, K::AngularVelocity},
    {K::Velocity, K::Acceleration, K::Time},
    {K::ForcePerDistancePowerFour, K::ForcePerVolume, K::InverseDistance},
    {K::ForcePerDistancePowerFour, K::InverseDistance, K::ForcePerVolume},
};
static_assert(std::size(kQuotients) == 82);

template <size_t N>
constexpr KindTable make_table(const Rule (&rules)[N]) {
    KindTable t{};
    for (auto& row : t)
        for (auto& cell : row) cell = kNoRule;
    for (const Rule& r : rules) t[static_cast<int>(r.left)][static_cast<int>(r.right)] = static_cast<uint8_t>(r.result);
    return t;
}

constexpr KindTable kProductTable = make_table(kProducts);
constexpr KindTable kQuotientTable = make_table(kQuotients);

}  // namespace

QuantityResult quantity_mul(const Quantity& a, const Quantity& b) {
    if (a.kind == Kind::Float) {
        if (b.kind == Kind::Float) return QuantityResult::success({Kind::Float, a.multiplier * b.multiplier, 0});
        Pair r = scale_pair(b.multiplier, b.power, a.multiplier);
        return QuantityResult::success({b.kind, r.m, r.p});
    }
    if (b.kind == Kind::Float) return QuantityResult::failure(QuantityError::Mul);
    uint8_t r = kProductTable[static_cast<int>(a.kind)][static_cast<int>(b.kind)];
    if (r == kNoRule) return QuantityResult::failure(QuantityError::Mul);
    double m = a.multiplier * b.multiplier;
    int32_t p = wrap_add(a.power, b.power);
    if (r == static_cast<uint8_t>(Kind::Float)) return QuantityResult::success({Kind::Float, scale_pow10(m, p), 0});
    Pair v = keep_in_band(m, p);
    return QuantityResult::success({static_cast<Kind>(r), v.m, v.p});
}

QuantityResult quantity_mul_commutative(const Quantity& a, const Quantity& b) {
    QuantityResult r = quantity_mul(a, b);
    if (r.ok) return r;
    return quantity_mul(b, a);
}

QuantityResult quantity_div(const Quantity& a, const Quantity& b) {
    if (a.kind == Kind::Float) {
        if (b.kind == Kind::Float) return QuantityResult::success({Kind::Float, a.multiplier / b.multiplier, 0});
        return QuantityResult::failure(QuantityError::Div);
    }
    if (b.kind == Kind::Float) {
        Split s = split_decimal(b.multiplier);
        Pair v = keep_in_band(a.multiplier / s.m, wrap_sub(a.power, s.k));
        return QuantityResult::success({a.kind, v.m, v.p});
    }
    double m = a.multiplier / b.multiplier;
    int32_t p = wrap_sub(a.power, b.power);
    if (a.kind == b.kind) return QuantityResult::success({Kind::Float, scale_pow10(m, p), 0});
    uint8_t r = kQuotientTable[static_cast<int>(a.kind)][static_cast<int>(b.kind)];
    if (r == kNoRule) return QuantityResult::failure(QuantityError::Div);
    Pair v = keep_in_band(m, p);
    return QuantityResult::success({static_cast<Kind>(r), v.m, v.p});
}

// ---- texts ------------------------------------------------------------------------

void TextSink::append(const char* s, size_t n) {
    if (failed_) return;
    if (len_ + n > cap_) {
        size_t cap = cap_ * 2;
        while (cap < len_ + n) cap *= 2;
        char* d = new (std::nothrow) char[cap];
        if (!d) {
            failed_ = true;
            return;
        }
        std::memcpy(d, data_, len_);
        if (data_ != inline_) delete[] data_;
        data_ = d;
        cap_ = cap;
    }
    std::memcpy(data_ + len_, s, n);
    len_ += n;
}

void TextSink::append(const char* s) { append(s, std::strlen(s)); }

namespace {

// Shortest round-trip digits of a finite non-zero v: the digit string and
// the decimal exponent of its first digit.
struct Digits {
    bool negative;
    char digits[24];
    int count;
    int exponent;
};

Digits shortest_digits(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    Digits d{};
    const char* p = buf;
    const char* end = res.ptr;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    while (p < end && *p != 'e') {
        if (*p != '.') d.digits[d.count++] = *p;
        ++p;
    }
    // Drop trailing zeros of the mantissa (to_chars gives none, but keep the
    // digit string canonical).
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    ++p;  // 'e'
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    int e = 0;
    while (p < end) e = e * 10 + (*p++ - '0');
    d.exponent = sign * e;
    return d;
}

void append_zeros(TextSink& out, int n) {
    static const char zeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
    while (n > 0) {
        int k = n < 64 ? n : 64;
        out.append(zeros, static_cast<size_t>(k));
        n -= k;
    }
}

// Digits laid out positionally; `min_fraction` forces ".0" on integers.
void write_positional(TextSink& out, const Digits& d, bool min_fraction) {
    if (d.negative) out.push('-');
    int point = d.exponent + 1;  // digits before the point
    if (point <= 0) {
        out.append("0.", 2);
        append_zeros(out, -point);
        out.append(d.digits, static_cast<size_t>(d.count));
    } else if (point >= d.count) {
        out.append(d.digits, static_cast<size_t>(d.count));
        append_zeros(out, point - d.count);
        if (min_fraction) out.append(".0", 2);
    } else {
        out.append(d.digits, static_cast<size_t>(point));
        out.push('.');
        out.append(d.digits + point, static_cast<size_t>(d.count - point));
    }
}

bool write_special(TextSink& out, double v) {
    if (std::isnan(v)) {
        out.append("NaN", 3);
        return true;
    }
    if (std::isinf(v)) {
        if (v < 0) out.append("-inf", 4);
        else out.append("inf", 3);
        return true;
    }
    return false;
}

}  // namespace

void write_number(TextSink& out, double v) {
    if (write_special(out, v)) return;
    if (v == 0.0) {
        if (std::signbit(v)) out.append("-0", 2);
        else out.push('0');
        return;
    }
    write_positional(out, shortest_digits(v), false);
}

void write_float_debug(TextSink& out, double v) {
    if (write_special(out, v)) return;
    if (v == 0.0) {
        if (std::signbit(v)) out.append("-0.0", 4);
        else out.append("0.0", 3);
        return;
    }
    double a = std::fabs(v);
    Digits d = shortest_digits(v);
    if (a >= 1e-4 && a < 1e16) {
        write_positional(out, d, true);
        return;
    }
    if (d.negative) out.push('-');
    out.push(d.digits[0]);
    if (d.count > 1) {
        out.push('.');
        out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
    }
    out.push('e');
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof(buf), d.exponent);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void write_display(TextSink& out, const KindInfo& info, double m, int32_t p) {
    double v = scale_pow10(m / info.display_divisor, wrap_add(p, info.display_offset));
    if (v != 0.0 && !std::isinf(v)) {
        int32_t n = ceil_exponent(v);
        int32_t s = wrap_sub(3, n);
        double e = pow10i(s);
        if (!std::isinf(e)) {
            v = std::round(v * e) / e;
        } else {
            // 10^(3 - n) overflows for values below about 1e-305: scale in
            // two steps so that the rounding still sees three digits, and
            // read the rounded digits back with their exponent, which
            // rounds once instead of twice.
            int32_t s1 = s / 2;
            int32_t s2 = wrap_sub(s, s1);
            double r = std::round((v * pow10i(s1)) * pow10i(s2));
            char buf[48];
            int len = std::snprintf(buf, sizeof(buf), "%.0fe%d", r, -static_cast<int>(s));
            std::from_chars(buf, buf + len, v);
        }
    }
    write_number(out, v);
    if (info.blank) out.push(' ');
    out.append(info.symbol);
}

void write_quantity_debug(TextSink& out, const Quantity& q) {
    out.append(kind_name(q.kind));
    out.push('(');
    if (q.kind == Kind::Float) {
        write_float_debug(out, q.multiplier);
    } else {
        const KindInfo* info = g_kind_info[static_cast<int>(q.kind)];
        if (info) write_display(out, *info, q.multiplier, q.power);
    }
    out.push(')');
}

}  // namespace mensorium
