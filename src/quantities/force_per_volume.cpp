// ForcePerVolume: a weight per volume, held and printed in newtons per cubic
// metre.  Unit i is 10^(9 i) N/m³.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<2> kForcePerVolume{
    .kind = Kind::ForcePerVolume,
    .name = "ForcePerVolume",
    .unit_name = "ForcePerVolumeUnit",
    .source = "src/quantities/force_per_volume",
    .unit_names = {"N_mcb", "N_mmcb"},
    .units = power_rows({0, 9}),
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "N/m³",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kForcePerVolume)
