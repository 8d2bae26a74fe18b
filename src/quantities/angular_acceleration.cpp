// AngularAcceleration: held in radians per second squared, printed in
// degrees per second squared.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<2> kAngularAcceleration{
    .kind = Kind::AngularAcceleration,
    .name = "AngularAcceleration",
    .unit_name = "AngularAccelerationUnit",
    .source = "src/quantities/angular_acceleration",
    .unit_names = {"rad_ssq", "deg_ssq"},
    .units = kAngleUnits,
    .display_offset = 0,
    .display_divisor = kDegree,
    .symbol = "\u00b0/s\u00b2",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kAngularAcceleration)
