// Compliance: a length per force, held and printed in metres per newton.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kCompliance{
    .kind = Kind::Compliance,
    .name = "Compliance",
    .unit_name = "ComplianceUnit",
    .source = "src/quantities/compliance",
    .unit_names = {"m_N"},
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "m/N",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kCompliance)
