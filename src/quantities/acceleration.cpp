// Acceleration: held and printed in metres per second squared.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<3, 3> kAcceleration{
    .kind = Kind::Acceleration,
    .name = "Acceleration",
    .unit_name = "AccelerationUnit",
    .source = "src/quantities/acceleration",
    .unit_names = {"m_ssq", "cm_ssq", "mm_ssq"},
    .units = power_rows({0, -2, -3}),
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "m/s\u00b2",
    .blank = true,
    .constants = {{
        {"g", "g()", 9.81, 0},            // gravity at the Earth's surface
        {"g_moon", "g_moon()", 1.62, 0},  // gravity on the Moon
        {"g_mars", "g_mars()", 3.73, 0},  // gravity on Mars
    }},
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kAcceleration)
