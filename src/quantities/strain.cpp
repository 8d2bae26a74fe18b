// Strain: a ratio of two lengths, held and printed in metres per metre.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<5> kStrain{
    .kind = Kind::Strain,
    .name = "Strain",
    .unit_name = "StrainUnit",
    .source = "src/quantities/strain",
    .unit_names = {"m_m", "dm_m", "cm_m", "mm_m", "um_m"},
    .units = power_rows({0, -1, -2, -3, -6}),
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "m/m",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kStrain)
