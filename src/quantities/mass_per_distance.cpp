// MassPerDistance: a mass per length, held and printed in kilograms per metre.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kMassPerDistance{
    .kind = Kind::MassPerDistance,
    .name = "MassPerDistance",
    .unit_name = "MassPerDistanceUnit",
    .source = "src/quantities/mass_per_distance",
    .unit_names = {"kg_m"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "kg/m",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kMassPerDistance)
