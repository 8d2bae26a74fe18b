// The quantity core: the dynamic Quantity value, the shared arithmetic on
// (multiplier, power) pairs, the kinds and their unit data, and the number
// texts.  Nothing here touches Python; conversions live in convert.hpp.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mensorium {

// The kinds of Quantity.  The order is fixed: it is the order in which
// Python objects are tried when they are read, and the order in which the
// classes are registered in the module.
#define MENSORIUM_KINDS(X)                                                    \
    X(ForceDistance, 1)                                                       \
    X(ForceVolume, 2)                                                         \
    X(AreaOfMoment, 3)                                                        \
    X(Mass, 4)                                                                \
    X(Density, 5)                                                             \
    X(AngularAcceleration, 6)                                                 \
    X(Volume, 7)                                                              \
    X(ForceArea, 8)                                                           \
    X(StressSquared, 9)                                                       \
    X(InverseArea, 10)                                                        \
    X(Angle, 11)                                                              \
    X(Strain, 12)                                                             \
    X(MassPerDistance, 13)                                                    \
    X(Stress, 14)                                                             \
    X(Time, 15)                                                               \
    X(Stiffness, 16)                                                          \
    X(Force, 17)                                                              \
    X(Charge, 18)                                                             \
    X(Compliance, 19)                                                         \
    X(ForcePerVolume, 20)                                                     \
    X(Area, 21)                                                               \
    X(AngularVelocity, 22)                                                    \
    X(InverseDistance, 23)                                                    \
    X(Distance, 24)                                                           \
    X(Acceleration, 25)                                                       \
    X(Velocity, 26)                                                           \
    X(VelocitySquared, 27)                                                    \
    X(Voltage, 28)                                                            \
    X(ForcePerDistancePowerFour, 29)

enum class Kind : uint8_t {
    Float = 0,
#define MENSORIUM_KIND_ENUM(name, n) name = n,
    MENSORIUM_KINDS(MENSORIUM_KIND_ENUM)
#undef MENSORIUM_KIND_ENUM
};

inline constexpr int kKindCount = 30;

// Name of a kind as the debug text writes it ("DistanceQuantity").
const char* kind_name(Kind k);

// A plain value: the kind, then the multiplier (the float itself for
// Kind::Float) and the power (unused for Kind::Float).
struct Quantity {
    Kind kind;
    double multiplier;
    int32_t power;
};
static_assert(sizeof(Quantity) == 24);

enum class QuantityError : uint8_t { Add, Sub, Mul, Div, Sqrt, Comparison };
const char* quantity_error_name(QuantityError e);

// A unit read from any unit enumeration: kind 0 means "no unit".
struct QuantityUnit {
    Kind kind;
    uint8_t variant;
};

// Result of a core operation: a Quantity or an error kind.
struct QuantityResult {
    bool ok;
    QuantityError error;
    Quantity value;
    static QuantityResult success(Quantity q) { return {true, QuantityError::Add, q}; }
    static QuantityResult failure(QuantityError e) { return {false, e, {}}; }
};

// ---- shared arithmetic ----------------------------------------------------

inline constexpr double kEpsilon = 2.220446049250313e-16;
inline constexpr double kSqrt10 = 3.1622776601683795;
inline constexpr double kDegree = 0.017453292519943295;

// Powers are 32-bit two's complement and wrap on overflow.
inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// 10^n by square-and-multiply on 10.0 (reciprocal for negative n).  Every
// power of ten in the module goes through here so that results and printed
// digits are reproducible bit for bit.
constexpr double pow10i(int32_t n) {
    uint32_t a = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    double r = (a & 1u) ? 10.0 : 1.0;
    double x = 10.0;
    while (a > 1) {
        x = x * x;
        if (a & 2u) r = r * x;
        a >>= 1;
    }
    return n < 0 ? 1.0 / r : r;
}

// 10^n * m in steps of at most 10^308 each, for |n| >= 309 (see
// scale_pow10).
double scale_pow10_steps(double m, int32_t n);

// 10^n * m.  Where 10^n alone overflows or underflows (|n| >= 309) while
// the product may still be a finite non-zero double, the power is applied in
// steps (two for |n| up to 616); everywhere else this is the single product.
inline double scale_pow10(double m, int32_t n) {
    double f = pow10i(n);
    if (f != 0.0 && f != HUGE_VAL) [[likely]]
        return f * m;
    return scale_pow10_steps(m, n);
}

// Saturating float -> int32 conversion; NaN gives 0.
inline int32_t saturate_i32(double e) {
    if (e != e) return 0;
    if (e < -2147483648.0) return INT32_MIN;
    if (e > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(e);
}

struct Split {
    double m;
    int32_t k;
};

// Decimal exponents of |x| as floor, round and ceiling of log10|x| (C
// library log10), saturated to 32 bits; 0 for zero and infinities.
int32_t floor_exponent(double x);
int32_t round_exponent(double x);
int32_t ceil_exponent(double x);

// Decimal split: x = m * 10^k with floor(log10|x|) as k.  Infinite values
// give (x, 0), zero gives (+0.0, 0).
Split split_decimal(double x);

struct Pair {
    double m;
    int32_t p;
};

// Products, quotients and scalings multiply or divide the multipliers and
// add or subtract the powers without renormalising, so a long chain of them
// drifts: each scaling by 0.99 (held as 9.9 x 10^-1) multiplies the
// multiplier by 9.9 and takes one from the power, until the multiplier
// overflows although the value does not.  A result whose multiplier leaves
// [1e-100, 1e100] is therefore split again as construction splits a value.
// No ordinary chain of a few dozen operations leaves that band, and any
// product or quotient of two multipliers inside it is still finite and
// non-zero.
inline constexpr double kBandLow = 1e-100;
inline constexpr double kBandHigh = 1e100;

// (m, p) with m split again: m / 10^k and p + k, k = floor(log10|m|).
// Zero, infinities and NaN stay as they are.
Pair split_out_of_band(double m, int32_t p);

inline Pair keep_in_band(double m, int32_t p) {
    double a = std::fabs(m);
    if (a <= kBandHigh && (a >= kBandLow || a == 0.0)) [[likely]]
        return {m, p};
    return split_out_of_band(m, p);
}

// (m, p) scaled by a plain number x: x's decimal mantissa multiplies m and
// its exponent is added to p.
inline Pair scale_pair(double m, int32_t p, double x) {
    Split s = split_decimal(x);
    return keep_in_band(m * s.m, wrap_add(p, s.k));
}

Pair value_add(int32_t p1, int32_t p2, double m1, double m2);
Pair value_sub(int32_t p1, int32_t p2, double m1, double m2);

// Equality of two values of one kind: within one part in 10^9 of the left
// operand; exactly equal values (equal infinities among them) are equal.
bool value_eq(double m1, int32_t p1, double m2, int32_t p2);

QuantityResult quantity_add(const Quantity& a, const Quantity& b);
QuantityResult quantity_sub(const Quantity& a, const Quantity& b);
bool quantity_eq(const Quantity& a, const Quantity& b);
// Square root; ok == false when the kind has none.
QuantityResult quantity_sqrt(const Quantity& a);
// The square-root rule on a pair: sqrt of the multiplier (times sqrt(10) for
// an odd power), the power halved by an arithmetic shift (floor of p / 2).
inline Pair sqrt_pair(double m, int32_t p) {
    double r = std::sqrt(m);
    if (p & 1) r = r * kSqrt10;
    return {r, p >> 1};
}

QuantityResult quantity_mul(const Quantity& a, const Quantity& b);
QuantityResult quantity_mul_commutative(const Quantity& a, const Quantity& b);
QuantityResult quantity_div(const Quantity& a, const Quantity& b);

// ---- unit data --------------------------------------------------------------

// One unit of a class: construction adds `in` to the power and multiplies
// the multiplier by `factor`; `to` adds `out` and divides by `factor`.
struct UnitRow {
    int32_t in;
    int32_t out;
    double factor;
};

// What the core needs to know of a quantity class.
struct KindInfo {
    Kind kind;
    const char* name;       // "Distance"
    const UnitRow* units;   // one row per variant
    uint8_t unit_count;
    int32_t display_offset;  // added to the power before printing
    double display_divisor;  // divides the multiplier before printing (1.0, or the degree)
    const char* symbol;      // UTF-8 unit symbol
    bool blank;              // a blank between number and symbol
};

// Per-kind data, registered by each class file at load time.
extern const KindInfo* g_kind_info[kKindCount];

// Value of (m, p) in unit row u: 10^(p + out) * (m / factor).
inline double value_in_unit(double m, int32_t p, const UnitRow& u) {
    double q = m / u.factor;
    return scale_pow10(q, wrap_add(p, u.out));
}

// Pair for a float x in unit row u (construction rule).
Pair value_from_unit(double x, const UnitRow& u);

// ---- texts -------------------------------------------------------------------

// A small text buffer that lives on the stack for quantity texts and grows
// on the heap only for long texts (vectors and matrices).  When the heap
// has no room, the text is marked failed and takes nothing more.
class TextSink {
public:
    TextSink() = default;
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    ~TextSink() {
        if (data_ != inline_) delete[] data_;
    }
    void append(const char* s, size_t n);
    void append(const char* s);
    void push(char c) { append(&c, 1); }
    const char* data() const { return data_; }
    size_t size() const { return len_; }
    bool failed() const { return failed_; }

private:
    char inline_[448];
    char* data_ = inline_;
    size_t len_ = 0;
    size_t cap_ = sizeof(inline_);
    bool failed_ = false;
};

// Shortest round-trip digits, written positionally without exponent;
// "NaN", "inf", "-inf", "-0" for the special values.
void write_number(TextSink& out, double v);
// Debug form of a plain float: at least one digit after the point, exponent
// form below 1e-4 and from 1e16 up.
void write_float_debug(TextSink& out, double v);
// Display rule of a quantity class: the value in the display unit rounded to
// three significant digits, then the symbol.
void write_display(TextSink& out, const KindInfo& info, double m, int32_t p);
// Debug text of a Quantity: "DistanceQuantity(5 mm)", "FloatQuantity(2.5)".
void write_quantity_debug(TextSink& out, const Quantity& q);

}  // namespace mensorium
