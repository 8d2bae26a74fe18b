"""Mass, force, stress and electricity: unit data, texts, constants and the
square root of a squared stress."""

import math

import pytest

import mensorium as ms
from powers import p10

# Units in variant order: (variant, input power, factor).  One unit is
# factor * 10**power in the base unit, which is named first.
UNITS = {
    "Mass": ("kg", [
        ("mg", -6, 1.0), ("g", -3, 1.0), ("kg", 0, 1.0), ("t", 3, 1.0), ("Mg", 3, 1.0), ("kt", 6, 1.0),
        ("Gg", 6, 1.0), ("oz", -2, 2.83495), ("lb", -1, 4.5359), ("st", 0, 6.35029), ("cwt", 1, 5.08023),
        ("planck", -8, 2.17643424), ("u", -27, 1.6605390689252), ("keV_c2", -32, 0.1782661921627898),
        ("eV_c2", -35, 0.1782661921627898), ("MeV_c2", -29, 0.1782661921627898),
        ("GeV_c2", -26, 0.1782661921627898), ("TeV_c2", -23, 0.1782661921627898), ("solar_mass", 30, 1.98892),
        ("earth_mass", 24, 5.9736), ("lunar_mass", 22, 7.348), ("jupiter_mass", 27, 1.89881)]),
    "Density": ("kg_mcb", [
        ("kg_dmcb", 3, 1.0), ("kg_mcb", 0, 1.0), ("g_cmcb", 3, 1.0), ("g_mcb", -3, 1.0),
        ("lb_ftcb", 1, 1.60185), ("lb_incb", 4, 2.76799)]),
    "MassPerDistance": ("kg_m", [("kg_m", 0, 1.0)]),
    "Force": ("N", [
        ("GN", 9, 1.0), ("MN", 6, 1.0), ("kN", 3, 1.0), ("N", 0, 1.0), ("dN", -1, 1.0), ("cN", -2, 1.0),
        ("mN", -3, 1.0), ("muN", -6, 1.0), ("nN", -9, 1.0), ("lbf", 0, 4.44822), ("kgf", 0, 9.80665)]),
    "ForceArea": ("Nmsq", [("Nmsq", 0, 1.0)]),
    "ForceDistance": ("Nm", [
        ("Nm", 0, 1.0), ("Ndm", -1, 1.0), ("Ncm", -2, 1.0), ("Nmm", -3, 1.0), ("kNm", 3, 1.0), ("kNdm", 2, 1.0),
        ("kNcm", 1, 1.0), ("kNmm", 0, 1.0), ("LbFt", 0, 1.35582), ("LbIn", -1, 1.12985), ("J", 0, 1.0),
        ("eV", -19, 1.602176634), ("keV", -16, 1.602176634), ("MeV", -13, 1.602176634),
        ("GeV", -10, 1.602176634), ("TeV", -7, 1.602176634)]),
    "ForceVolume": ("Nmcb", [("Nmcb", 0, 1.0)]),
    "ForcePerVolume": ("N_mcb", [("N_mcb", 0, 1.0), ("N_mmcb", 9, 1.0)]),
    "ForcePerDistancePowerFour": ("N_mhc", [("N_mmhc", 12, 1.0), ("N_mhc", 0, 1.0)]),
    "Stress": ("Pa", [
        ("Pa", 0, 1.0), ("kPa", 3, 1.0), ("bar", 5, 1.0), ("MPa", 6, 1.0), ("GPa", 9, 1.0), ("psi", 3, 6.895)]),
    # The one unit is N²/m⁴ itself, whatever its name suggests.
    "StressSquared": ("Nsq_mmhc", [("Nsq_mmhc", 0, 1.0)]),
    "Strain": ("m_m", [("m_m", 0, 1.0), ("dm_m", -1, 1.0), ("cm_m", -2, 1.0), ("mm_m", -3, 1.0), ("um_m", -6, 1.0)]),
    "Stiffness": ("N_m", [("N_mm", 3, 1.0), ("kN_mm", 6, 1.0), ("N_m", 0, 1.0), ("kN_m", 3, 1.0)]),
    "Compliance": ("m_N", [("m_N", 0, 1.0)]),
    "Charge": ("C", [("C", 0, 1.0)]),
    "Voltage": ("V", [("V", 0, 1.0), ("kV", 3, 1.0), ("MV", 6, 1.0), ("GV", 9, 1.0), ("TV", 12, 1.0)]),
}

UNIT_ROWS = [(cls, *row) for cls, (_, rows) in UNITS.items() for row in rows]


def unit(cls, variant):
    return getattr(getattr(ms, cls + "Unit"), variant)


def base(cls):
    return unit(cls, UNITS[cls][0])


def scaled(q, k):
    """q times 10**k, in steps of at most 22 digits: each step multiplies the
    mantissa by exactly 1.0 and adds its exponent to the power."""
    while k:
        step = max(-22, min(22, k))
        q = q * 10.0 ** step
        k -= step
    return q


def holds(q, m, p):
    """True when q holds exactly the pair (m, p): at power 0 its value in the
    base unit is m itself, and its value is 10^p * m to the last bit."""
    b = base(type(q).__name__)
    return scaled(q, -p).to(b) == m and q.to(b) == p10(p) * m


@pytest.mark.parametrize("cls", UNITS)
def test_enumeration_variants_in_order(cls):
    enum = getattr(ms, cls + "Unit")
    names = [v for v, _, _ in UNITS[cls][1]]
    assert [n for n in enum.__dict__ if not n.startswith("_")] == names
    for i, name in enumerate(names):
        u = getattr(enum, name)
        assert type(u) is enum
        assert int(u) == i and u == i
        assert repr(u) == str(u) == f"{cls}Unit.{name}"


@pytest.mark.parametrize("cls, variant, power, factor", UNIT_ROWS)
def test_unit_size(cls, variant, power, factor):
    q = getattr(ms, cls)(1, unit(cls, variant))
    # Construction applies factor and power without renormalising.
    assert holds(q, factor, power)
    assert q.to(unit(cls, variant)) == 1.0
    one_base = getattr(ms, cls)(1, base(cls))
    assert one_base.to(unit(cls, variant)) == pytest.approx(10.0 ** -power / factor, rel=1e-15)


@pytest.mark.parametrize("make, text", [
    (lambda: ms.Mass(2500, ms.MassUnit.g), "2.5 kg"),
    (lambda: ms.Mass(1, ms.MassUnit.lb), "0.454 kg"),
    (lambda: ms.Mass(3, ms.MassUnit.lb), "1.36 kg"),
    (lambda: ms.Density(1, ms.DensityUnit.g_mcb), "0.000001 kg/dm³"),
    (lambda: ms.Density(1, ms.DensityUnit.lb_ftcb), "0.016 kg/dm³"),
    (lambda: ms.Density(0.5, ms.DensityUnit.kg_dmcb), "0.5 kg/dm³"),
    (lambda: ms.MassPerDistance(0.25, ms.MassPerDistanceUnit.kg_m), "0.25 kg/m"),
    (lambda: ms.Force(1234.5, ms.ForceUnit.N), "1230 N"),
    (lambda: ms.Force(1, ms.ForceUnit.kgf), "9.81 N"),
    (lambda: ms.ForceArea(2500, ms.ForceAreaUnit.Nmsq), "2500 Nm²"),
    (lambda: ms.ForceDistance(9, ms.ForceDistanceUnit.LbFt), "12.2 Nm"),
    (lambda: ms.ForceDistance(-0.5, ms.ForceDistanceUnit.Ncm), "-0.005 Nm"),
    (lambda: ms.ForceDistance(1, ms.ForceDistanceUnit.eV), "0.00000000000000000016 Nm"),
    (lambda: ms.ForceVolume(5, ms.ForceVolumeUnit.Nmcb), "5 Nm³"),
    (lambda: ms.ForcePerVolume(1, ms.ForcePerVolumeUnit.N_mmcb), "1000000000 N/m³"),
    (lambda: ms.ForcePerDistancePowerFour(1, ms.ForcePerDistancePowerFourUnit.N_mmhc), "1 N/mm⁴"),
    (lambda: ms.ForcePerDistancePowerFour(1, ms.ForcePerDistancePowerFourUnit.N_mhc), "0.000000000001 N/mm⁴"),
    (lambda: ms.Stress(2, ms.StressUnit.bar), "0.2 MPa"),
    (lambda: ms.Stress(0.2, ms.StressUnit.GPa), "200 MPa"),
    (lambda: ms.Stress(1, ms.StressUnit.Pa), "0.000001 MPa"),
    (lambda: ms.StressSquared(1, ms.StressSquaredUnit.Nsq_mmhc), "1 N²/m⁴"),
    (lambda: ms.Strain(250, ms.StrainUnit.um_m), "0.00025 m/m"),
    (lambda: -ms.Strain.zero(), "-0 m/m"),
    (lambda: ms.Stiffness(1234.5, ms.StiffnessUnit.N_m), "1.23 N/mm"),
    (lambda: ms.Stiffness(1, ms.StiffnessUnit.kN_mm), "1000 N/mm"),
    (lambda: ms.Compliance(123456, ms.ComplianceUnit.m_N), "123000 m/N"),
    (lambda: ms.Charge(-3.5, ms.ChargeUnit.C), "-3.5 C"),
    (lambda: ms.Voltage(1, ms.VoltageUnit.kV), "1000 V"),
    (lambda: ms.Voltage(1, ms.VoltageUnit.TV), "999999999999.9999 V"),
    (lambda: ms.Voltage(float("nan"), ms.VoltageUnit.TV), "NaN V"),
])
def test_text(make, text):
    q = make()
    assert repr(q) == str(q) == text


@pytest.mark.parametrize("make, unit_, expected", [
    (lambda: ms.Force(12345, ms.ForceUnit.mN), ms.ForceUnit.N, 12.344999999999999),
    (lambda: ms.Mass(1, ms.MassUnit.keV_c2), ms.MassUnit.eV_c2, 1000.0),
    (lambda: ms.Mass(1, ms.MassUnit.lb), ms.MassUnit.oz, 10 * (4.5359 / 2.83495)),
    (lambda: ms.Density(1, ms.DensityUnit.kg_dmcb), ms.DensityUnit.g_mcb, 1000000.0),
    (lambda: ms.ForceDistance(12, ms.ForceDistanceUnit.LbIn), ms.ForceDistanceUnit.LbFt, 1.0),
    (lambda: ms.ForceDistance(1, ms.ForceDistanceUnit.GeV), ms.ForceDistanceUnit.MeV, 1000.0),
    (lambda: ms.ForceDistance(2, ms.ForceDistanceUnit.kNm), ms.ForceDistanceUnit.Nmm, 2000000.0),
    (lambda: ms.Stress(1, ms.StressUnit.psi), ms.StressUnit.Pa, 6895.0),
    (lambda: ms.Stiffness(1, ms.StiffnessUnit.N_m), ms.StiffnessUnit.kN_mm, 1e-06),
    (lambda: ms.Voltage(230, ms.VoltageUnit.V), ms.VoltageUnit.V, 229.99999999999997),
    (lambda: ms.Compliance(123456, ms.ComplianceUnit.m_N), ms.ComplianceUnit.m_N, 123456.00000000001),
    (lambda: ms.Charge.e() * ms.Voltage(1, ms.VoltageUnit.V), ms.ForceDistanceUnit.eV, 1.0),
])
def test_conversion_between_units(make, unit_, expected):
    assert make().to(unit_) == expected


# Named constants in class-dictionary order, with their exact pairs.
CONSTANTS = {
    "Mass": [("electron", 9.1093837139, -31), ("proton", 1.67262192595, -27), ("neutron", 1.67492750056, -27)],
    "Charge": [("e", 1.602176634, -19)],
    "Density": [
    ("aluminium", 2.7, 3), ("water", 1.0, 3), ("air", 1.225, 0), ("steel", 7.78, 3), ("graphit", 2.26, 3),
    ("diamant", 3.51, 3), ("lithium", 5.34, 2), ("chrome", 7.14, 3), ("copper", 8.92, 3), ("zink", 7.14, 3),
    ("nickel", 8.907, 3), ("lead", 1.1342, 4), ("beryllium", 1.845, 3), ("bor", 2.35, 3), ("natrium", 9.68, 2),
    ("magnesium", 1.737, 3), ("silicium", 2.336, 3), ("sulfur", 2.07, 3), ("potassium", 8.56, 2),
    ("scandium", 2.989, 3), ("titanium", 4.5, 3), ("vanadium", 6.099, 3), ("manganese", 7.476, 3),
    ("iron", 7.874, 3), ("cobalt", 8.834, 3), ("germanium", 5.327, 3), ("arsenic", 5.782, 3),
    ("rubidium", 1.534, 3), ("yttrium", 4.469, 3), ("zirconium", 6.505, 3), ("niobium", 8.582, 3),
    ("molybdenum", 1.0223, 4), ("ruthenium", 1.2364, 4), ("rhodium", 1.2423, 4), ("palladium", 1.2007, 4),
    ("silver", 1.0503, 4), ("cadmium", 8.649, 3), ("indium", 7.29, 3), ("tin", 7.31, 3), ("antimony", 6.694, 3),
    ("tellurium", 6.237, 3), ("iodine", 4.944, 3), ("caesium", 1.886, 3), ("barium", 3.594, 3),
    ("lutetium", 9.84, 3), ("hafnium", 13.281, 3), ("tantalum", 16.678, 3), ("tungsten", 1.9254, 4),
    ("rhenium", 2.101, 4), ("osmium", 2.2587, 4), ("iridium", 2.2562, 4), ("platinum", 2.1452, 4),
    ("gold", 1.9283, 4), ("mercury", 1.3546, 4), ("thallium", 1.1873, 4), ("bismuth", 9.807, 3),
    ("polonium", 9.4, 3), ("francium", 2.458, 3), ("radium", 5.5, 3), ("lawrencium", 1.44, 4),
    ("rutherfordium", 1.7, 4), ("cerium", 6.7, 3), ("praseodymium", 6.773, 3), ("neodymium", 7.007, 3),
    ("promethium", 7.2, 3), ("samarium", 7.518, 3), ("europium", 5.246, 3), ("gadolinium", 7.899, 3),
    ("terbium", 8.229, 3), ("dysprosium", 8.55, 3), ("holmium", 8.795, 3), ("erbium", 9.065, 3),
    ("ytterbium", 6.967, 3), ("actinium", 1.0, 4), ("protactinium", 1.543, 4), ("uranium", 1.905, 4),
    ("neptunium", 2.048, 4), ("plutonium", 1.985, 4), ("americium", 12.0, 3), ("curium", 13.51, 3),
    ],
}


@pytest.mark.parametrize("cls, name, m, p",
                         [(cls, *row) for cls, rows in CONSTANTS.items() for row in rows])
def test_constant(cls, name, m, p):
    method = getattr(getattr(ms, cls), name)
    q = method()
    assert type(q) is getattr(ms, cls)
    assert holds(q, m, p)
    assert method() is not q
    assert method.__text_signature__ == "()"


def test_constants_compared_and_printed():
    assert len(CONSTANTS["Density"]) == 80
    assert ms.Density.zink() == ms.Density.chrome()
    assert ms.Density.water() == ms.Density(1, ms.DensityUnit.g_cmcb)
    assert ms.Density.tantalum() == ms.Density(16678, ms.DensityUnit.kg_mcb)
    assert [str(ms.Density.air()), str(ms.Density.lithium()), str(ms.Density.curium())] == [
        "0.00123 kg/dm³", "0.534 kg/dm³", "13.5 kg/dm³"]
    assert ms.Mass.proton().to(ms.MassUnit.u) == pytest.approx(1.00727647, rel=1e-8)
    assert ms.Mass.electron().to(ms.MassUnit.MeV_c2) == pytest.approx(0.51099895, rel=1e-8)
    assert str(ms.Charge.e()) == "0.00000000000000000016 C"


@pytest.mark.parametrize("cls", UNITS)
def test_class_dictionary_order(cls):
    first = [name for name, _, _ in CONSTANTS.get(cls, [])] + (["sqrt"] if cls == "StressSquared" else [])
    names = [n for n in getattr(ms, cls).__dict__ if not n.startswith("_")]
    assert names == first + ["zero", "close_abs", "close_rel", "to"]


def squared(value):
    return ms.StressSquared(value, ms.StressSquaredUnit.Nsq_mmhc)


@pytest.mark.parametrize("make, m, p", [
    (lambda: ms.Stress(2, ms.StressUnit.MPa) * ms.Stress(3, ms.StressUnit.MPa), 2.449489742783178, 6),
    (lambda: squared(1000.0), 3.1622776601683795, 1),
    (lambda: squared(0.001), 3.1622776601683795, -2),
    (lambda: squared(0.01), 1.0, -1),
    (lambda: squared(40.0), 2.0 * 3.1622776601683795, 0),
    (lambda: squared(4.0), 2.0, 0),
])
def test_stress_squared_sqrt(make, m, p):
    root = make().sqrt()
    assert type(root) is ms.Stress
    assert holds(root, m, p)


def test_stress_squared_sqrt_of_signed_zero_and_negative():
    assert str(squared(-4.0).sqrt()) == "NaN MPa"
    assert math.isnan(squared(-4.0).sqrt().to(ms.StressUnit.Pa))
    assert str(ms.StressSquared.zero().sqrt()) == "0 MPa"
    assert str((-ms.StressSquared.zero()).sqrt()) == "-0 MPa"
    assert str(squared(6e12).sqrt()) == "2.45 MPa"


@pytest.mark.parametrize("make, given, expected", [
    (lambda: ms.Stress(1.0, ms.StressSquaredUnit.Nsq_mmhc), "StressSquaredUnit", "StressUnit"),
    (lambda: ms.Mass(1, ms.MassPerDistanceUnit.kg_m), "MassPerDistanceUnit", "MassUnit"),
    (lambda: ms.MassPerDistance(1, ms.MassUnit.kg), "MassUnit", "MassPerDistanceUnit"),
    (lambda: ms.ForceVolume(5, ms.ForcePerVolumeUnit.N_mcb), "ForcePerVolumeUnit", "ForceVolumeUnit"),
    (lambda: ms.Density(1, 1.0), "float", "DensityUnit"),
    (lambda: ms.Voltage(1.0, 3), "int", "VoltageUnit"),
    (lambda: ms.Compliance.zero().to(ms.StrainUnit.m_m), "StrainUnit", "ComplianceUnit"),
    (lambda: ms.Charge(1, ms.ChargeUnit.C).to(ms.VoltageUnit.kV), "VoltageUnit", "ChargeUnit"),
])
def test_unit_of_another_enumeration_is_refused(make, given, expected):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == f"argument 'unit': '{given}' object cannot be converted to '{expected}'"
