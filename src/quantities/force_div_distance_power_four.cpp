// ForcePerDistancePowerFour: held in newtons per fourth power of a metre,
// printed in N/mm⁴.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<2> kForcePerDistancePowerFour{
    .kind = Kind::ForcePerDistancePowerFour,
    .name = "ForcePerDistancePowerFour",
    .unit_name = "ForcePerDistancePowerFourUnit",
    .source = "src/quantities/force_div_distance_power_four",
    .unit_names = {"N_mmhc", "N_mhc"},
    .units = power_rows({12, 0}),
    .display_offset = -12,
    .display_divisor = 1.0,
    .symbol = "N/mm⁴",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kForcePerDistancePowerFour)
