// Force: held and printed in newtons.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<11> kForce{
    .kind = Kind::Force,
    .name = "Force",
    .unit_name = "ForceUnit",
    .source = "src/quantities/force",
    .unit_names = {"GN", "MN", "kN", "N", "dN", "cN", "mN", "muN", "nN", "lbf", "kgf"},
    .units = {{
        {9, -9, 1.0},      // GN
        {6, -6, 1.0},      // MN
        {3, -3, 1.0},      // kN
        {0, 0, 1.0},       // N
        {-1, 1, 1.0},      // dN
        {-2, 2, 1.0},      // cN
        {-3, 3, 1.0},      // mN
        {-6, 6, 1.0},      // muN
        {-9, 9, 1.0},      // nN
        {0, 0, 4.44822},   // lbf (six digits)
        {0, 0, 9.80665},   // kgf (standard gravity)
    }},
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "N",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kForce)
