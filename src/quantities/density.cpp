// Density: a mass per volume, held in kilograms per cubic metre, printed in
// kilograms per cubic decimetre; with the densities of elements and common
// materials as named constants.
#include "../quantity_class.hpp"

namespace mensorium {

// The two template counts are the lengths of the unit list and the constant list, here 6 and 80,
// so adding a unit or a constant means raising them. In each unit row the first number is that
// unit's power of ten against kg/m³ and the last is its factor. For example, lb_ftcb is 1.60185 ×
// 10¹ = 16.0185 kg/m³, and kg_dmcb and g_cmcb share one row because they are the same unit. A
// constant gives its multiplier and power the same way: water is 1.0 × 10³ = 1000 kg/m³ and
// lithium is 5.34 × 10² = 534 kg/m³.
inline constexpr QuantityClassData<6, 80> kDensity{
    .kind = Kind::Density,
    .name = "Density",
    .unit_name = "DensityUnit",
    .source = "src/quantities/density",
    .unit_names = {"kg_dmcb", "kg_mcb", "g_cmcb", "g_mcb", "lb_ftcb", "lb_incb"},
    .units = {{
        {3, -3, 1.0},      // kg_dmcb
        {0, 0, 1.0},       // kg_mcb
        {3, -3, 1.0},      // g_cmcb
        {-3, 3, 1.0},      // g_mcb
        {1, -1, 1.60185},  // lb_ftcb
        {4, -4, 2.76799},  // lb_incb
    }},
    .display_offset = -3,
    .display_divisor = 1.0,
    .symbol = "kg/dm³",
    .blank = true,
    // Pairs as stored: not normalised (hafnium is 13.281e3, not 1.3281e4).
    .constants = {{
        {"aluminium", "aluminium()", 2.7, 3},
        {"water", "water()", 1.0, 3},
        {"air", "air()", 1.225, 0},
        {"steel", "steel()", 7.78, 3},
        {"graphit", "graphit()", 2.26, 3},
        {"diamant", "diamant()", 3.51, 3},
        {"lithium", "lithium()", 5.34, 2},
        {"chrome", "chrome()", 7.14, 3},
        {"copper", "copper()", 8.92, 3},
        {"zink", "zink()", 7.14, 3},
        {"nickel", "nickel()", 8.907, 3},
        {"lead", "lead()", 1.1342, 4},
        {"beryllium", "beryllium()", 1.845, 3},
        {"bor", "bor()", 2.35, 3},
        {"natrium", "natrium()", 9.68, 2},
        {"magnesium", "magnesium()", 1.737, 3},
        {"silicium", "silicium()", 2.336, 3},
        {"sulfur", "sulfur()", 2.07, 3},
        {"potassium", "potassium()", 8.56, 2},
        {"scandium", "scandium()", 2.989, 3},
        {"titanium", "titanium()", 4.5, 3},
        {"vanadium", "vanadium()", 6.099, 3},
        {"manganese", "manganese()", 7.476, 3},
        {"iron", "iron()", 7.874, 3},
        {"cobalt", "cobalt()", 8.834, 3},
        {"germanium", "germanium()", 5.327, 3},
        {"arsenic", "arsenic()", 5.782, 3},
        {"rubidium", "rubidium()", 1.534, 3},
        {"yttrium", "yttrium()", 4.469, 3},
        {"zirconium", "zirconium()", 6.505, 3},
        {"niobium", "niobium()", 8.582, 3},
        {"molybdenum", "molybdenum()", 1.0223, 4},
        {"ruthenium", "ruthenium()", 1.2364, 4},
        {"rhodium", "rhodium()", 1.2423, 4},
        {"palladium", "palladium()", 1.2007, 4},
        {"silver", "silver()", 1.0503, 4},
        {"cadmium", "cadmium()", 8.649, 3},
        {"indium", "indium()", 7.29, 3},
        {"tin", "tin()", 7.31, 3},
        {"antimony", "antimony()", 6.694, 3},
        {"tellurium", "tellurium()", 6.237, 3},
        {"iodine", "iodine()", 4.944, 3},
        {"caesium", "caesium()", 1.886, 3},
        {"barium", "barium()", 3.594, 3},
        {"lutetium", "lutetium()", 9.84, 3},
        {"hafnium", "hafnium()", 13.281, 3},
        {"tantalum", "tantalum()", 16.678, 3},
        {"tungsten", "tungsten()", 1.9254, 4},
        {"rhenium", "rhenium()", 2.101, 4},
        {"osmium", "osmium()", 2.2587, 4},
        {"iridium", "iridium()", 2.2562, 4},
        {"platinum", "platinum()", 2.1452, 4},
        {"gold", "gold()", 1.9283, 4},
        {"mercury", "mercury()", 1.3546, 4},
        {"thallium", "thallium()", 1.1873, 4},
        {"bismuth", "bismuth()", 9.807, 3},
        {"polonium", "polonium()", 9.4, 3},
        {"francium", "francium()", 2.458, 3},
        {"radium", "radium()", 5.5, 3},
        {"lawrencium", "lawrencium()", 1.44, 4},
        {"rutherfordium", "rutherfordium()", 1.7, 4},
        {"cerium", "cerium()", 6.7, 3},
        {"praseodymium", "praseodymium()", 6.773, 3},
        {"neodymium", "neodymium()", 7.007, 3},
        {"promethium", "promethium()", 7.2, 3},
        {"samarium", "samarium()", 7.518, 3},
        {"europium", "europium()", 5.246, 3},
        {"gadolinium", "gadolinium()", 7.899, 3},
        {"terbium", "terbium()", 8.229, 3},
        {"dysprosium", "dysprosium()", 8.55, 3},
        {"holmium", "holmium()", 8.795, 3},
        {"erbium", "erbium()", 9.065, 3},
        {"ytterbium", "ytterbium()", 6.967, 3},
        {"actinium", "actinium()", 1.0, 4},
        {"protactinium", "protactinium()", 1.543, 4},
        {"uranium", "uranium()", 1.905, 4},
        {"neptunium", "neptunium()", 2.048, 4},
        {"plutonium", "plutonium()", 1.985, 4},
        {"americium", "americium()", 12.0, 3},
        {"curium", "curium()", 13.51, 3},
    }},
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kDensity)
