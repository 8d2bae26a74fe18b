// Area: held in square metres, printed in square millimetres.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<11> kArea{
    .kind = Kind::Area,
    .name = "Area",
    .unit_name = "AreaUnit",
    .source = "src/quantities/area",
    .unit_names = {"kmsq", "msq", "dmsq", "cmsq", "mmsq", "mumsq", "nmsq", "sqmi", "sqyd", "sqft", "sqin"},
    .units = {{
        {6, -6, 1.0},     // kmsq
        {0, 0, 1.0},      // msq
        {-2, 2, 1.0},     // dmsq
        {-4, 4, 1.0},     // cmsq
        {-6, 6, 1.0},     // mmsq
        {-12, 12, 1.0},   // mumsq
        {-18, 18, 1.0},   // nmsq
        {6, -6, 2.59},    // sqmi (rounded factor, callers rely on it)
        {0, 0, 0.8361},   // sqyd (factor below 1, not renormalised)
        {-2, 2, 9.2903},  // sqft
        {-4, 4, 6.4516},  // sqin
    }},
    .display_offset = 6,
    .display_divisor = 1.0,
    .symbol = "mm\u00b2",
    .blank = true,
    .sqrt_result = Kind::Distance,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kArea)
