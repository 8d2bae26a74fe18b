// ForceVolume: a force times a volume, held and printed in newton cubic
// metres.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kForceVolume{
    .kind = Kind::ForceVolume,
    .name = "ForceVolume",
    .unit_name = "ForceVolumeUnit",
    .source = "src/quantities/force_volume",
    .unit_names = {"Nmcb"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "Nm³",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kForceVolume)
