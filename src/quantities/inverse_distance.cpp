// InverseDistance: held in reciprocal metres, printed in reciprocal
// millimetres.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<11> kInverseDistance{
    .kind = Kind::InverseDistance,
    .name = "InverseDistance",
    .unit_name = "InverseDistanceUnit",
    .source = "src/quantities/inverse_distance",
    .unit_names = {"_km", "_m", "_dm", "_cm", "_mm", "_um", "_nm", "_mi", "_yd", "_ft", "_inch"},
    // The imperial factors lie below 1 with a power one higher; construction
    // does not renormalise, so these units give multipliers below 1.
    .units = {{
        {-3, 3, 1.0},          // _km
        {0, 0, 1.0},           // _m
        {1, -1, 1.0},          // _dm
        {2, -2, 1.0},          // _cm
        {3, -3, 1.0},          // _mm
        {6, -6, 1.0},          // _um
        {9, -9, 1.0},          // _nm
        {-3, 3, 0.62137},      // _mi
        {1, -1, 0.10936},      // _yd
        {1, -1, 0.32808},      // _ft
        {2, -2, 0.393700787},  // _inch
    }},
    .display_offset = -3,
    .display_divisor = 1.0,
    .symbol = "1/mm",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kInverseDistance)
