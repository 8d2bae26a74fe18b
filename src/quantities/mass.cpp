// Mass: held in kilograms, printed in kilograms.
#include "../quantity_class.hpp"

namespace mensorium {

// In each unit row the first number is the power of ten against kilograms and the last is the
// factor, so lb is 4.5359 × 10⁻¹ kg. value_from_unit turns 2 lb into the pair (9.0718, −1). t and
// Mg share one row, as do kt and Gg. The counts 22 and 3 are the lengths of the unit and constant
// lists.
inline constexpr QuantityClassData<22, 3> kMass{
    .kind = Kind::Mass,
    .name = "Mass",
    .unit_name = "MassUnit",
    .source = "src/quantities/mass",
    .unit_names = {"mg", "g", "kg", "t", "Mg", "kt", "Gg", "oz", "lb", "st", "cwt", "planck", "u", "keV_c2",
                   "eV_c2", "MeV_c2", "GeV_c2", "TeV_c2", "solar_mass", "earth_mass", "lunar_mass",
                   "jupiter_mass"},
    .units = {{
        {-6, 6, 1.0},                   // mg
        {-3, 3, 1.0},                   // g
        {0, 0, 1.0},                    // kg
        {3, -3, 1.0},                   // t
        {3, -3, 1.0},                   // Mg
        {6, -6, 1.0},                   // kt
        {6, -6, 1.0},                   // Gg
        {-2, 2, 2.83495},               // oz
        {-1, 1, 4.5359},                // lb
        {0, 0, 6.35029},                // st
        {1, -1, 5.08023},               // cwt
        {-8, 8, 2.17643424},            // planck
        {-27, 27, 1.6605390689252},     // u (atomic mass unit)
        {-32, 32, 0.1782661921627898},  // keV_c2
        {-35, 35, 0.1782661921627898},  // eV_c2
        {-29, 29, 0.1782661921627898},  // MeV_c2
        {-26, 26, 0.1782661921627898},  // GeV_c2
        {-23, 23, 0.1782661921627898},  // TeV_c2
        {30, -30, 1.98892},             // solar_mass
        {24, -24, 5.9736},              // earth_mass
        {22, -22, 7.348},               // lunar_mass
        {27, -27, 1.89881},             // jupiter_mass
    }},
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "kg",
    .blank = true,
    .constants = {{
        {"electron", "electron()", 9.1093837139, -31},
        {"proton", "proton()", 1.67262192595, -27},
        {"neutron", "neutron()", 1.67492750056, -27},
    }},
};

}  // namespace mensorium

// With offset 0 and divisor 1, the printed value is the held one rounded to three significant
// digits, and write_number never switches to an exponent. So the proton pair (1.67262192595, −27)
// rounds to 1.67e-27 and prints as 0. followed by 26 zeros, then 167 and kg.
MENSORIUM_QUANTITY_CLASS(mensorium::kMass)
