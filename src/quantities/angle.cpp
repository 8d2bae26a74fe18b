// Angle: held in radians, printed in degrees with the degree sign directly
// after the number.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<2, 2> kAngle{
    .kind = Kind::Angle,
    .name = "Angle",
    .unit_name = "AngleUnit",
    .source = "src/quantities/angle",
    .unit_names = {"rad", "deg"},
    .units = kAngleUnits,
    .display_offset = 0,
    .display_divisor = kDegree,
    .symbol = "\u00b0",
    .blank = false,
    .constants = {{
        {"pi", "pi()", 3.141592653589793, 0},                        // straight angle
        {"perpendicular", "perpendicular()", 1.5707963267948966, 0},  // right angle
    }},
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kAngle)
