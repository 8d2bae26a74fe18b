// VelocitySquared: a squared speed, held and printed in square metres per
// square second; its one unit is the base unit.  It has no square root.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kVelocitySquared{
    .kind = Kind::VelocitySquared,
    .name = "VelocitySquared",
    .unit_name = "VelocitySquaredUnit",
    .source = "src/quantities/velocity_squared",
    .unit_names = {"msq_ssq"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "m\u00b2/s\u00b2",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kVelocitySquared)
