// Stiffness: a force per length, held in newtons per metre, printed in
// newtons per millimetre.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<4> kStiffness{
    .kind = Kind::Stiffness,
    .name = "Stiffness",
    .unit_name = "StiffnessUnit",
    .source = "src/quantities/stiffness",
    .unit_names = {"N_mm", "kN_mm", "N_m", "kN_m"},
    .units = power_rows({3, 6, 0, 3}),
    .display_offset = -3,
    .display_divisor = 1.0,
    .symbol = "N/mm",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kStiffness)
