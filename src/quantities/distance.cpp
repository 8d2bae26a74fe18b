// Distance: a length, held in metres, printed in millimetres.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<24, 2> kDistance{
    .kind = Kind::Distance,
    .name = "Distance",
    .unit_name = "DistanceUnit",
    .source = "src/quantities/distance",
    .unit_names = {"km", "m", "dm", "cm", "mm", "um", "nm", "mi", "yd", "ft", "inch", "planck", "fm", "an", "AU",
                   "ly", "pc", "kpc", "Mpc", "Gpc", "solar_radius", "earth_radius", "lunar_radius",
                   "jupiter_radius"},
    .units = {{
        {3, -3, 1.0},                  // km
        {0, 0, 1.0},                   // m
        {-1, 1, 1.0},                  // dm
        {-2, 2, 1.0},                  // cm
        {-3, 3, 1.0},                  // mm
        {-6, 6, 1.0},                  // um
        {-9, 9, 1.0},                  // nm
        {3, -3, 1.609344},             // mi
        {-1, 1, 9.144},                // yd
        {-1, 1, 3.048},                // ft
        {-2, 2, 2.54},                 // inch
        {-35, 35, 1.616255},           // planck
        {-15, 15, 1.0},                // fm
        {-10, 10, 1.0},                // an (angstrom)
        {11, -11, 1.495978707},        // AU
        {15, -15, 9.460536207068015},  // ly
        {16, -16, 3.085677581},        // pc
        {19, -19, 3.085677581},        // kpc
        {22, -22, 3.085677581},        // Mpc
        {25, -25, 3.085677581},        // Gpc
        {8, -8, 6.957},                // solar_radius
        {6, -6, 6.3781},               // earth_radius
        {6, -6, 1.738},                // lunar_radius
        {7, -7, 7.1492},               // jupiter_radius
    }},
    .display_offset = 3,
    .display_divisor = 1.0,
    .symbol = "mm",
    .blank = true,
    .constants = {{
        {"a_0", "a_0()", 5.29177210544, -11},  // Bohr radius
        {"r_e", "r_e()", 2.8179403227, -15},   // classical electron radius
    }},
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kDistance)
