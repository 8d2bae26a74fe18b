// Stress: held in pascals, printed in megapascals.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<6> kStress{
    .kind = Kind::Stress,
    .name = "Stress",
    .unit_name = "StressUnit",
    .source = "src/quantities/stress",
    .unit_names = {"Pa", "kPa", "bar", "MPa", "GPa", "psi"},
    .units = {{
        {0, 0, 1.0},     // Pa
        {3, -3, 1.0},    // kPa
        {5, -5, 1.0},    // bar
        {6, -6, 1.0},    // MPa
        {9, -9, 1.0},    // GPa
        {3, -3, 6.895},  // psi (6895 Pa)
    }},
    .display_offset = -6,
    .display_divisor = 1.0,
    .symbol = "MPa",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kStress)
