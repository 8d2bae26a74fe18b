// Velocity: held and printed in metres per second.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<5, 1> kVelocity{
    .kind = Kind::Velocity,
    .name = "Velocity",
    .unit_name = "VelocityUnit",
    .source = "src/quantities/velocity",
    .unit_names = {"km_s", "m_s", "cm_s", "mm_s", "km_h"},
    .units = {{
        {3, -3, 1.0},                 // km_s
        {0, 0, 1.0},                  // m_s
        {-2, 2, 1.0},                 // cm_s
        {-3, 3, 1.0},                 // mm_s
        {0, 0, 0.2777777777777778},   // km_h (1/3.6; conversion divides by it)
    }},
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "m/s",
    .blank = true,
    .constants = {{
        {"c", "c()", 2.99792458, 8},  // speed of light in vacuum
    }},
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kVelocity)
