// InverseArea: held and printed in reciprocal square metres; its one unit
// is the base unit.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kInverseArea{
    .kind = Kind::InverseArea,
    .name = "InverseArea",
    .unit_name = "InverseAreaUnit",
    .source = "src/quantities/inverse_area",
    .unit_names = {"_msq"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "1/m\u00b2",
    .blank = true,
    .sqrt_result = Kind::InverseDistance,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kInverseArea)
