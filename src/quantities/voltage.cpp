// Voltage: an electric potential difference, held and printed in volts.
// Unit i is 10^(3 i) V.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<5> kVoltage{
    .kind = Kind::Voltage,
    .name = "Voltage",
    .unit_name = "VoltageUnit",
    .source = "src/quantities/voltage",
    .unit_names = {"V", "kV", "MV", "GV", "TV"},
    .units = power_rows({0, 3, 6, 9, 12}),
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "V",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kVoltage)
