// AngularVelocity: held in radians per second, printed in degrees per
// second.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<2> kAngularVelocity{
    .kind = Kind::AngularVelocity,
    .name = "AngularVelocity",
    .unit_name = "AngularVelocityUnit",
    .source = "src/quantities/angular_velocity",
    .unit_names = {"rad_s", "deg_s"},
    .units = kAngleUnits,
    .display_offset = 0,
    .display_divisor = kDegree,
    .symbol = "\u00b0/s",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kAngularVelocity)
