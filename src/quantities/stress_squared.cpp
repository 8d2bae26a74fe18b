// StressSquared: the square of a stress, held and printed in N²/m⁴; its
// square root is a Stress.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<1> kStressSquared{
    .kind = Kind::StressSquared,
    .name = "StressSquared",
    .unit_name = "StressSquaredUnit",
    .source = "src/quantities/stress_squared",
    .unit_names = {"Nsq_mmhc"},  // N²/m⁴ despite the name: power 0
    .units = kSingleUnit,
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "N²/m⁴",
    .blank = true,
    .sqrt_result = Kind::Stress,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kStressSquared)
