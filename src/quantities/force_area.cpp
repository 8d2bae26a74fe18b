// ForceArea: a force times an area, held and printed in newton square metres.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kForceArea{
    .kind = Kind::ForceArea,
    .name = "ForceArea",
    .unit_name = "ForceAreaUnit",
    .source = "src/quantities/force_area",
    .unit_names = {"Nmsq"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "Nm²",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kForceArea)
