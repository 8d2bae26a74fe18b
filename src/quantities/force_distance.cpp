// ForceDistance: a moment or an energy, held and printed in newton metres
// (joules).
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<16> kForceDistance{
    .kind = Kind::ForceDistance,
    .name = "ForceDistance",
    .unit_name = "ForceDistanceUnit",
    .source = "src/quantities/force_distance",
    .unit_names = {"Nm", "Ndm", "Ncm", "Nmm", "kNm", "kNdm", "kNcm", "kNmm", "LbFt", "LbIn", "J", "eV", "keV",
                   "MeV", "GeV", "TeV"},
    .units = {{
        {0, 0, 1.0},             // Nm
        {-1, 1, 1.0},            // Ndm
        {-2, 2, 1.0},            // Ncm
        {-3, 3, 1.0},            // Nmm
        {3, -3, 1.0},            // kNm
        {2, -2, 1.0},            // kNdm
        {1, -1, 1.0},            // kNcm
        {0, 0, 1.0},             // kNmm
        {0, 0, 1.35582},         // LbFt
        {-1, 1, 1.12985},        // LbIn
        {0, 0, 1.0},             // J
        {-19, 19, 1.602176634},  // eV
        {-16, 16, 1.602176634},  // keV
        {-13, 13, 1.602176634},  // MeV
        {-10, 10, 1.602176634},  // GeV
        {-7, 7, 1.602176634},    // TeV
    }},
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "Nm",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kForceDistance)
