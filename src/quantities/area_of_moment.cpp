// AreaOfMoment: a second moment of area, held and printed in metres to the
// fourth power; its one unit is the base unit.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kAreaOfMoment{
    .kind = Kind::AreaOfMoment,
    .name = "AreaOfMoment",
    .unit_name = "AreaOfMomentUnit",
    .source = "src/quantities/area_of_moment",
    .unit_names = {"mhc"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "m\u2074",
    .blank = true,
    .sqrt_result = Kind::Area,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kAreaOfMoment)
