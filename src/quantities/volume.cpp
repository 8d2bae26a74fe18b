// Volume: held in cubic metres, printed in cubic decimetres.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<11> kVolume{
    .kind = Kind::Volume,
    .name = "Volume",
    .unit_name = "VolumeUnit",
    .source = "src/quantities/volume",
    .unit_names = {"kmcb", "mcb", "dmcb", "l", "cmcb", "mmcb", "mumcb", "incb", "ftcb", "ydcb", "impgal"},
    .units = {{
        {9, -9, 1.0},             // kmcb
        {0, 0, 1.0},              // mcb
        {-3, 3, 1.0},             // dmcb
        {-3, 3, 1.0},             // l (the same unit as dmcb)
        {-6, 6, 1.0},             // cmcb
        {-9, 9, 1.0},             // mmcb
        {-18, 18, 1.0},           // mumcb
        {-5, 5, 1.6387064},       // incb
        {-2, 2, 2.8316846592},    // ftcb
        {-1, 1, 7.64554857984},   // ydcb
        {-3, 3, 3.78541},         // impgal (3.78541 litres, as callers expect)
    }},
    .display_offset = 3,
    .display_divisor = 1.0,
    .symbol = "dm\u00b3",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kVolume)
