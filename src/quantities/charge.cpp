// Charge: an electric charge, held and printed in coulombs.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1, 1> kCharge{
    .kind = Kind::Charge,
    .name = "Charge",
    .unit_name = "ChargeUnit",
    .source = "src/quantities/charge",
    .unit_names = {"C"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "C",
    .blank = true,
    .constants = {{
        {"e", "e()", 1.602176634, -19},  // elementary charge
    }},
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kCharge)
