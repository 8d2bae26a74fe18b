"""Quantities of space, time and motion beyond Distance: unit tables, texts,
constants, square roots and the products and quotients between them."""

import math
import operator

import pytest

import mensorium
from mensorium import (
    Acceleration,
    AccelerationUnit,
    Angle,
    AngleUnit,
    AngularAcceleration,
    AngularAccelerationUnit,
    AngularVelocity,
    AngularVelocityUnit,
    Area,
    AreaOfMoment,
    AreaOfMomentUnit,
    AreaUnit,
    Distance,
    DistanceUnit,
    InverseArea,
    InverseAreaUnit,
    InverseDistance,
    InverseDistanceUnit,
    Time,
    TimeUnit,
    Velocity,
    VelocitySquared,
    VelocitySquaredUnit,
    VelocityUnit,
    Volume,
    VolumeUnit,
)
from powers import p10

DEG = 0.017453292519943295
SQRT10 = 3.1622776601683795
NAN = float("nan")


def unit_enum(cls):
    return getattr(mensorium, cls.__name__ + "Unit")


BASE_UNIT = {
    Distance: DistanceUnit.m,
    Area: AreaUnit.msq,
    Volume: VolumeUnit.mcb,
    InverseDistance: InverseDistanceUnit._m,
    Angle: AngleUnit.rad,
    AngularVelocity: AngularVelocityUnit.rad_s,
    AngularAcceleration: AngularAccelerationUnit.rad_ssq,
    Time: TimeUnit.s,
    Velocity: VelocityUnit.m_s,
    Acceleration: AccelerationUnit.m_ssq,
    AreaOfMoment: AreaOfMomentUnit.mhc,
    InverseArea: InverseAreaUnit._msq,
    VelocitySquared: VelocitySquaredUnit.msq_ssq,
}


def base(cls, x):
    return cls(x, BASE_UNIT[cls])


def assert_holds(q, m, p):
    """The value in the base unit is exactly 10^p * m: a wrong factor, power or
    order of operations shows in the last bits."""
    got = q.to(BASE_UNIT[type(q)])
    want = p10(p) * m
    if math.isnan(want):
        assert math.isnan(got)
    else:
        assert got == want and math.copysign(1, got) == math.copysign(1, want)


# ---- unit enumerations ----------------------------------------------------------------

VARIANTS = {
    AreaUnit: ["kmsq", "msq", "dmsq", "cmsq", "mmsq", "mumsq", "nmsq", "sqmi", "sqyd", "sqft", "sqin"],
    VolumeUnit: ["kmcb", "mcb", "dmcb", "l", "cmcb", "mmcb", "mumcb", "incb", "ftcb", "ydcb", "impgal"],
    InverseDistanceUnit: ["_km", "_m", "_dm", "_cm", "_mm", "_um", "_nm", "_mi", "_yd", "_ft", "_inch"],
    AngleUnit: ["rad", "deg"],
    AngularVelocityUnit: ["rad_s", "deg_s"],
    AngularAccelerationUnit: ["rad_ssq", "deg_ssq"],
    TimeUnit: ["ns", "us", "ms", "s", "min", "h", "day", "week", "month", "year"],
    VelocityUnit: ["km_s", "m_s", "cm_s", "mm_s", "km_h"],
    AccelerationUnit: ["m_ssq", "cm_ssq", "mm_ssq"],
    AreaOfMomentUnit: ["mhc"],
    InverseAreaUnit: ["_msq"],
    VelocitySquaredUnit: ["msq_ssq"],
}


@pytest.mark.parametrize("enum", list(VARIANTS), ids=lambda e: e.__name__)
def test_variants_in_declaration_order(enum):
    names = VARIANTS[enum]
    assert [k for k in enum.__dict__ if not k.startswith("__")] == names
    for i, name in enumerate(names):
        u = getattr(enum, name)
        assert int(u) == i and u == i and u is getattr(enum, name)
        assert repr(u) == str(u) == f"{enum.__name__}.{name}"
    assert enum.__basicsize__ == (24 if len(names) == 1 else 32)
    with pytest.raises(TypeError, match=f"^No constructor defined for {enum.__name__}$"):
        enum()


@pytest.mark.parametrize("u", [AreaOfMomentUnit.mhc, InverseAreaUnit._msq, VelocitySquaredUnit.msq_ssq])
def test_single_variant_compares_as_index_zero(u):
    assert u == 0 and 0 == u and u == False  # noqa: E712
    assert not (u != 0) and u == u
    assert u != 1 and not (u == 1.0)
    others = [AreaOfMomentUnit.mhc, InverseAreaUnit._msq, VelocitySquaredUnit.msq_ssq]
    assert all(u != o for o in others if o is not u)
    with pytest.raises(TypeError):
        u < 1  # noqa: B015
    with pytest.raises(TypeError):
        hash(u)


# (class, variant, input power, factor, text of 7 units).  7.0 splits exactly
# into (7.0, 0), so the object holds (7 * factor, input power).
UNITS = [
    (Area, "kmsq", 6, 1.0, "7000000000000 mm²"),
    (Area, "msq", 0, 1.0, "7000000 mm²"),
    (Area, "dmsq", -2, 1.0, "70000 mm²"),
    (Area, "cmsq", -4, 1.0, "700 mm²"),
    (Area, "mmsq", -6, 1.0, "7 mm²"),
    (Area, "mumsq", -12, 1.0, "0.000007 mm²"),
    (Area, "nmsq", -18, 1.0, "0.000000000007 mm²"),
    (Area, "sqmi", 6, 2.59, "18100000000000 mm²"),
    (Area, "sqyd", 0, 0.8361, "5850000 mm²"),
    (Area, "sqft", -2, 9.2903, "650000 mm²"),
    (Area, "sqin", -4, 6.4516, "4520 mm²"),
    (Volume, "kmcb", 9, 1.0, "7000000000000 dm³"),
    (Volume, "mcb", 0, 1.0, "7000 dm³"),
    (Volume, "dmcb", -3, 1.0, "7 dm³"),
    (Volume, "l", -3, 1.0, "7 dm³"),
    (Volume, "cmcb", -6, 1.0, "0.007 dm³"),
    (Volume, "mmcb", -9, 1.0, "0.000007 dm³"),
    (Volume, "mumcb", -18, 1.0, "0.000000000000007 dm³"),
    (Volume, "incb", -5, 1.6387064, "0.115 dm³"),
    (Volume, "ftcb", -2, 2.8316846592, "198 dm³"),
    (Volume, "ydcb", -1, 7.64554857984, "5350 dm³"),
    (Volume, "impgal", -3, 3.78541, "26.5 dm³"),
    (InverseDistance, "_km", -3, 1.0, "0.000007 1/mm"),
    (InverseDistance, "_m", 0, 1.0, "0.007 1/mm"),
    (InverseDistance, "_dm", 1, 1.0, "0.07 1/mm"),
    (InverseDistance, "_cm", 2, 1.0, "0.7 1/mm"),
    (InverseDistance, "_mm", 3, 1.0, "7 1/mm"),
    (InverseDistance, "_um", 6, 1.0, "7000 1/mm"),
    (InverseDistance, "_nm", 9, 1.0, "7000000 1/mm"),
    (InverseDistance, "_mi", -3, 0.62137, "0.00000435 1/mm"),
    (InverseDistance, "_yd", 1, 0.10936, "0.00766 1/mm"),
    (InverseDistance, "_ft", 1, 0.32808, "0.023 1/mm"),
    (InverseDistance, "_inch", 2, 0.393700787, "0.276 1/mm"),
    (Angle, "rad", 0, 1.0, "401°"),
    (Angle, "deg", 0, DEG, "7°"),
    (AngularVelocity, "rad_s", 0, 1.0, "401 °/s"),
    (AngularVelocity, "deg_s", 0, DEG, "7 °/s"),
    (AngularAcceleration, "rad_ssq", 0, 1.0, "401 °/s²"),
    (AngularAcceleration, "deg_ssq", 0, DEG, "7 °/s²"),
    (Time, "ns", -9, 1.0, "0.000000007 s"),
    (Time, "us", -6, 1.0, "0.000007 s"),
    (Time, "ms", -3, 1.0, "0.007 s"),
    (Time, "s", 0, 1.0, "7 s"),
    (Time, "min", 1, 6.0, "420 s"),
    (Time, "h", 3, 3.6, "25200 s"),
    (Time, "day", 4, 8.64, "605000 s"),
    (Time, "week", 5, 6.048, "4230000 s"),
    (Time, "month", 6, 2.62800288, "18400000 s"),
    (Time, "year", 7, 3.1556952, "221000000 s"),
    (Velocity, "km_s", 3, 1.0, "7000 m/s"),
    (Velocity, "m_s", 0, 1.0, "7 m/s"),
    (Velocity, "cm_s", -2, 1.0, "0.07 m/s"),
    (Velocity, "mm_s", -3, 1.0, "0.007 m/s"),
    (Velocity, "km_h", 0, 0.2777777777777778, "1.94 m/s"),
    (Acceleration, "m_ssq", 0, 1.0, "7 m/s²"),
    (Acceleration, "cm_ssq", -2, 1.0, "0.07 m/s²"),
    (Acceleration, "mm_ssq", -3, 1.0, "0.007 m/s²"),
    (AreaOfMoment, "mhc", 0, 1.0, "7 m⁴"),
    (InverseArea, "_msq", 0, 1.0, "7 1/m²"),
    (VelocitySquared, "msq_ssq", 0, 1.0, "7 m²/s²"),
]


@pytest.mark.parametrize(
    "cls, name, power, factor, text", UNITS, ids=[f"{c.__name__}.{n}" for c, n, *_ in UNITS]
)
def test_unit_table(cls, name, power, factor, text):
    unit = getattr(unit_enum(cls), name)
    q = cls(7.0, unit)
    assert_holds(q, 7.0 * factor, power)
    # Back in its own unit: divided by the factor, the unit's powers cancel.
    assert q.to(unit) == (7.0 * factor) / factor
    assert str(q) == repr(q) == text


def test_every_unit_is_in_the_table():
    covered = {(c, n) for c, n, *_ in UNITS}
    assert covered == {(c, n) for c in BASE_UNIT if c is not Distance for n in VARIANTS[unit_enum(c)]}


# ---- conversions and texts ------------------------------------------------------------------


@pytest.mark.parametrize(
    "q, unit, expected",
    [
        (Area(1.0, AreaUnit.sqmi), AreaUnit.msq, 2.59e6),
        (Area(1.0, AreaUnit.sqmi), AreaUnit.sqmi, 1.0),
        (Area(1.0, AreaUnit.sqin), AreaUnit.cmsq, 6.4516),
        (Volume(1.0, VolumeUnit.impgal), VolumeUnit.l, 3.78541),
        (Volume(1.0, VolumeUnit.ftcb), VolumeUnit.l, 10.0 * 2.8316846592),
        (InverseDistance(1.0, InverseDistanceUnit._mi), InverseDistanceUnit._km, 0.62137),
        (InverseDistance(4.0, InverseDistanceUnit._mm), InverseDistanceUnit._m, 4000.0),
        (Angle(90, AngleUnit.deg), AngleUnit.rad, 1.5707963267948966),
        (Angle(90, AngleUnit.deg), AngleUnit.deg, 90.0),
        (Angle(1, AngleUnit.deg), AngleUnit.deg, 1.0),
        (Angle(1, AngleUnit.rad), AngleUnit.deg, 1.0 / DEG),
        (Angle(123.4, AngleUnit.deg), AngleUnit.deg, 123.4),
        (Angle.pi(), AngleUnit.deg, 180.0),
        (AngularVelocity(360, AngularVelocityUnit.deg_s), AngularVelocityUnit.rad_s, 100.0 * (3.6 * DEG)),
        (AngularAcceleration(2, AngularAccelerationUnit.rad_ssq), AngularAccelerationUnit.deg_ssq, 2.0 / DEG),
        (Time(1, TimeUnit.h), TimeUnit.min, 60.0),
        (Time(1, TimeUnit.h), TimeUnit.s, 3600.0),
        (Time(90, TimeUnit.min), TimeUnit.h, 1.5),
        (Time(1, TimeUnit.week), TimeUnit.h, 168.0),
        (Time(250, TimeUnit.ms), TimeUnit.us, 2.5e5),
        # 8.64 / 6 is inexact: one ulp above 1440, not 1440 itself.
        (Time(1, TimeUnit.day), TimeUnit.min, 1440.0000000000002),
        # Twelve months are not a year.
        (Time(1, TimeUnit.year), TimeUnit.month, 10.0 * (3.1556952 / 2.62800288)),
        (Velocity(36, VelocityUnit.km_h), VelocityUnit.km_h, 36.0),
        (Velocity(100, VelocityUnit.km_h), VelocityUnit.km_h, 100.0),
        (Velocity(1, VelocityUnit.m_s), VelocityUnit.km_h, 1.0 / 0.2777777777777778),
        (Velocity(1, VelocityUnit.m_s), VelocityUnit.mm_s, 1000.0),
        (Acceleration.g(), AccelerationUnit.mm_ssq, 9810.0),
        (AreaOfMoment(123.4, AreaOfMomentUnit.mhc), AreaOfMomentUnit.mhc, 123.4),
        (VelocitySquared(float("inf"), VelocitySquaredUnit.msq_ssq), VelocitySquaredUnit.msq_ssq, math.inf),
        (Time(-math.inf, TimeUnit.year), TimeUnit.ns, -math.inf),
    ],
)
def test_to(q, unit, expected):
    assert q.to(unit) == expected


def test_conversions_off_by_the_stored_factors():
    assert Velocity(1, VelocityUnit.m_s).to(VelocityUnit.km_h) < 3.6
    assert Time(12, TimeUnit.month).to(TimeUnit.year) < 1.0


@pytest.mark.parametrize(
    "q, text",
    [
        (Area(1.0, AreaUnit.sqmi), "2590000000000 mm²"),
        (Area(1.0, AreaUnit.sqyd), "836000 mm²"),
        (Area(3.0, AreaUnit.cmsq), "300 mm²"),
        (Volume(1.0, VolumeUnit.impgal), "3.79 dm³"),
        (Volume(1.0, VolumeUnit.incb), "0.0164 dm³"),
        (Volume(1.0, VolumeUnit.mumcb), "0.000000000000001 dm³"),
        (InverseDistance(1.0, InverseDistanceUnit._mi), "0.000000621 1/mm"),
        (InverseDistance(4.0, InverseDistanceUnit._mm), "4 1/mm"),
        (Angle(1, AngleUnit.rad), "57.3°"),
        (Angle(0.001, AngleUnit.rad), "0.0573°"),
        (Angle(1e-10, AngleUnit.rad), "0.00000000573°"),
        (Angle(123.4, AngleUnit.deg), "123°"),
        (Angle(360, AngleUnit.deg), "360°"),
        (Angle(720, AngleUnit.deg), "720°"),
        (Angle(-90, AngleUnit.deg), "-90°"),
        (Angle(-0.0, AngleUnit.deg), "0°"),
        (-Angle.zero(), "-0°"),
        (Angle(NAN, AngleUnit.deg), "NaN°"),
        (2 * Angle(1, AngleUnit.deg), "2°"),
        (Angle(45, AngleUnit.deg) / 2, "22.5°"),
        (AngularVelocity(1, AngularVelocityUnit.rad_s), "57.3 °/s"),
        (AngularVelocity(360, AngularVelocityUnit.deg_s), "360 °/s"),
        (AngularAcceleration(2, AngularAccelerationUnit.rad_ssq), "115 °/s²"),
        (AngularAcceleration(10, AngularAccelerationUnit.deg_ssq), "10 °/s²"),
        (Time(1, TimeUnit.h), "3600 s"),
        (Time(90, TimeUnit.min), "5400 s"),
        # 316 divided by 10^-5 is not exactly 3.16e7.
        (Time(1, TimeUnit.year), "31599999.999999996 s"),
        (Time(250, TimeUnit.ms), "0.25 s"),
        (Time(1.5, TimeUnit.ns), "0.0000000015 s"),
        (Time(1, TimeUnit.s) + Time(500, TimeUnit.ms), "1.5 s"),
        (Velocity(36, VelocityUnit.km_h), "10 m/s"),
        (Velocity(100, VelocityUnit.km_h), "27.8 m/s"),
        (Velocity(250, VelocityUnit.cm_s), "2.5 m/s"),
        (Velocity(5, VelocityUnit.mm_s), "0.005 m/s"),
        (Acceleration(981, AccelerationUnit.cm_ssq), "9.81 m/s²"),
        (AreaOfMoment(123.4, AreaOfMomentUnit.mhc), "123 m⁴"),
        (AreaOfMoment(1.0, AreaOfMomentUnit.mhc), "1 m⁴"),
        (InverseArea(2.5e-7, InverseAreaUnit._msq), "0.00000025 1/m²"),
        (InverseArea(-0.0, InverseAreaUnit._msq), "0 1/m²"),
        (-InverseArea.zero(), "-0 1/m²"),
        (VelocitySquared(-42.0, VelocitySquaredUnit.msq_ssq), "-42 m²/s²"),
        (VelocitySquared(NAN, VelocitySquaredUnit.msq_ssq), "NaN m²/s²"),
    ],
)
def test_text(q, text):
    assert str(q) == repr(q) == text


@pytest.mark.parametrize(
    "q, m, p",
    [
        (Area(1.0, AreaUnit.sqyd), 0.8361, 0),
        (Volume(2.0, VolumeUnit.l), 2.0, -3),
        (Volume(1.0, VolumeUnit.impgal), 3.78541, -3),
        (InverseDistance(1.0, InverseDistanceUnit._yd), 0.10936, 1),
        (Angle(90, AngleUnit.deg), 9 * DEG, 1),
        (Angle(45, AngleUnit.deg) / 2, (4.5 * DEG) / 2.0, 1),
        (Angle.perpendicular() + Angle.perpendicular(), 3.141592653589793, 0),
        (Time(90, TimeUnit.min), 54.0, 2),
        (Velocity(100, VelocityUnit.km_h), 0.2777777777777778, 2),
        (Acceleration(981, AccelerationUnit.cm_ssq), 9.81, 0),
        (AreaOfMoment(123.4, AreaOfMomentUnit.mhc), 1.234, 2),
        (VelocitySquared(NAN, VelocitySquaredUnit.msq_ssq), NAN, 0),
    ],
)
def test_held_pair(q, m, p):
    assert_holds(q, m, p)


@pytest.mark.parametrize(
    "a, b, equal",
    [
        (Volume(2.0, VolumeUnit.l), Volume(2.0, VolumeUnit.dmcb), True),
        (Velocity(1, VelocityUnit.km_s), Velocity(1000, VelocityUnit.m_s), True),
        (Acceleration(981, AccelerationUnit.cm_ssq), Acceleration.g(), True),
        (Angle(90, AngleUnit.deg), Angle.perpendicular(), True),
        (Angle(180, AngleUnit.deg), Angle.pi(), True),
        (Angle.perpendicular() + Angle.perpendicular(), Angle.pi(), True),
        # Angles are never reduced by whole turns.
        (Angle(360, AngleUnit.deg), Angle.zero(), False),
    ],
)
def test_equality(a, b, equal):
    assert (a == b) is equal and (a != b) is not equal


# ---- constants and the method table --------------------------------------------------------


@pytest.mark.parametrize(
    "cls, name, m, p, text",
    [
        (Angle, "pi", 3.141592653589793, 0, "180°"),
        (Angle, "perpendicular", 1.5707963267948966, 0, "90°"),
        (Velocity, "c", 2.99792458, 8, "300000000 m/s"),
        (Acceleration, "g", 9.81, 0, "9.81 m/s²"),
        (Acceleration, "g_moon", 1.62, 0, "1.62 m/s²"),
        (Acceleration, "g_mars", 3.73, 0, "3.73 m/s²"),
    ],
)
def test_constants(cls, name, m, p, text):
    make = getattr(cls, name)
    q = make()
    assert type(q) is cls and str(q) == text
    assert_holds(q, m, p)
    assert make() is not q and getattr(cls.zero(), name)() == q
    assert make.__text_signature__ == "()"
    with pytest.raises(TypeError):
        make(1)


def test_speed_of_light_in_km_s():
    assert Velocity.c().to(VelocityUnit.km_s) == p10(5) * 2.99792458


@pytest.mark.parametrize(
    "cls, before",
    [
        (Area, ["sqrt"]),
        (Volume, []),
        (InverseDistance, []),
        (Angle, ["pi", "perpendicular"]),
        (AngularVelocity, []),
        (AngularAcceleration, []),
        (Time, []),
        (Velocity, ["c"]),
        (Acceleration, ["g", "g_moon", "g_mars"]),
        (AreaOfMoment, ["sqrt"]),
        (InverseArea, ["sqrt"]),
        (VelocitySquared, []),
    ],
    ids=lambda x: x.__name__ if isinstance(x, type) else "",
)
def test_method_order(cls, before):
    names = [k for k in cls.__dict__ if not (k.startswith("__") and k.endswith("__"))]
    assert names == before + ["zero", "close_abs", "close_rel", "to"]
    assert cls.__text_signature__ == "(value, unit)"


# ---- square roots ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "q, result, m, p, text",
    [
        (Area(4.0, AreaUnit.msq), Distance, 2.0, 0, "2000 mm"),
        (Area(10.0, AreaUnit.msq), Distance, SQRT10, 0, "3160 mm"),
        # Odd negative powers: the power is halved by flooring (-3 -> -2, -1 -> -1).
        (Area(0.001, AreaUnit.msq), Distance, SQRT10, -2, "31.6 mm"),
        (Area(0.5, AreaUnit.msq), Distance, math.sqrt(5.0) * SQRT10, -1, "707 mm"),
        (Area(1.0, AreaUnit.kmsq), Distance, 1.0, 3, "1000000 mm"),
        (Area(1.0, AreaUnit.cmsq), Distance, 1.0, -2, "10 mm"),
        (Area(-4.0, AreaUnit.msq), Distance, NAN, 0, "NaN mm"),
        (Area.zero(), Distance, 0.0, 0, "0 mm"),
        (-Area.zero(), Distance, -0.0, 0, "-0 mm"),
        (AreaOfMoment(16.0, AreaOfMomentUnit.mhc), Area, 4.0, 0, "4000000 mm²"),
        # Not renormalised nor rounded: sqrt(8.1) * sqrt(10) is just above 9.
        (AreaOfMoment(81.0, AreaOfMomentUnit.mhc), Area, math.sqrt(8.1) * SQRT10, 0, "9000000 mm²"),
        (AreaOfMoment(-1.0, AreaOfMomentUnit.mhc), Area, NAN, 0, "NaN mm²"),
        (InverseArea(4.0, InverseAreaUnit._msq), InverseDistance, 2.0, 0, "0.002 1/mm"),
        (InverseArea(10.0, InverseAreaUnit._msq), InverseDistance, SQRT10, 0, "0.00316 1/mm"),
        (-InverseArea.zero(), InverseDistance, -0.0, 0, "-0 1/mm"),
    ],
)
def test_sqrt(q, result, m, p, text):
    r = q.sqrt()
    assert type(r) is result
    assert_holds(r, m, p)
    assert str(r) == text


def test_sqrt_takes_no_arguments_and_exists_only_on_squares():
    assert Area.sqrt.__text_signature__ == "($self)"
    with pytest.raises(TypeError):
        Area(4.0, AreaUnit.msq).sqrt(1)
    for q in (VelocitySquared.zero(), Distance.zero(), Volume.zero()):
        with pytest.raises(AttributeError):
            q.sqrt  # noqa: B018


# ---- products and quotients ------------------------------------------------------------------

# Left operand 2 x 10^3 and right operand 3 x 10^-2 in base units, so the
# result holds (6, 1) for a product and (2/3, 5) for a quotient.
PRODUCTS = [
    (AngularAcceleration, Time, AngularVelocity),
    (InverseArea, AreaOfMoment, Area),
    (InverseArea, Area, float),
    (Area, Area, AreaOfMoment),
    (AngularVelocity, Time, Angle),
    (AngularVelocity, Distance, Velocity),
    (InverseDistance, Volume, Area),
    (InverseDistance, Area, Distance),
    (InverseDistance, InverseDistance, InverseArea),
    (InverseDistance, Distance, float),
    (Distance, Volume, AreaOfMoment),
    (Distance, InverseArea, InverseDistance),
    (Distance, Area, Volume),
    (Acceleration, Time, Velocity),
    (Velocity, Time, Distance),
    (Velocity, Velocity, VelocitySquared),
]

QUOTIENTS = [
    (AreaOfMoment, Volume, Distance),
    (AreaOfMoment, Area, Area),
    (AreaOfMoment, Distance, Volume),
    (Volume, Area, Distance),
    (Volume, Distance, Area),
    (InverseArea, InverseDistance, InverseDistance),
    (Angle, Time, AngularVelocity),
    (Angle, AngularVelocity, Time),
    (Area, AreaOfMoment, InverseArea),
    (Area, Volume, InverseDistance),
    (Area, InverseArea, AreaOfMoment),
    (Area, InverseDistance, Volume),
    (Area, Distance, Distance),
    (AngularVelocity, AngularAcceleration, Time),
    (AngularVelocity, Time, AngularAcceleration),
    (InverseDistance, InverseArea, Distance),
    (InverseDistance, Distance, InverseArea),
    (Distance, Time, Velocity),
    (Distance, Area, InverseDistance),
    (Distance, InverseDistance, Area),
    (Distance, Velocity, Time),
    (Velocity, Time, Acceleration),
    (Velocity, AngularVelocity, Distance),
    (Velocity, Distance, AngularVelocity),
    (Velocity, Acceleration, Time),
]


def _check_result(r, result, m, p):
    assert type(r) is result
    if result is float:
        assert r == m * p10(p)
    else:
        assert_holds(r, m, p)


def _pair_id(row):
    left, right, result = row
    return f"{left.__name__}-{right.__name__}-{result.__name__}"


@pytest.mark.parametrize("left, right, result", PRODUCTS, ids=list(map(_pair_id, PRODUCTS)))
def test_products_in_both_orders(left, right, result):
    a, b = base(left, 2000.0), base(right, 0.03)
    _check_result(a * b, result, 6.0, 1)
    _check_result(b * a, result, 6.0, 1)


@pytest.mark.parametrize("left, right, result", QUOTIENTS, ids=list(map(_pair_id, QUOTIENTS)))
def test_quotients(left, right, result):
    _check_result(base(left, 2000.0) / base(right, 0.03), result, 2.0 / 3.0, 5)


@pytest.mark.parametrize("cls", [c for c in BASE_UNIT if c is not Distance], ids=lambda c: c.__name__)
def test_plain_numbers_and_own_class(cls):
    q = base(cls, 2000.0)
    _check_result(q * 0.03, cls, 6.0, 1)
    _check_result(0.03 * q, cls, 6.0, 1)
    _check_result(q / 0.03, cls, 2.0 / 3.0, 5)
    _check_result(q / base(cls, 0.03), float, 2.0 / 3.0, 5)


@pytest.mark.parametrize(
    "q, text",
    [
        (AngularVelocity(2, AngularVelocityUnit.rad_s) * Time(3, TimeUnit.s), "344°"),
        (Angle.pi() / Time(2, TimeUnit.s), "90 °/s"),
        (Velocity(6, VelocityUnit.m_s) / Distance(3, DistanceUnit.m), "115 °/s"),
        (Acceleration.g() * Time(2, TimeUnit.s), "19.6 m/s"),
        (Velocity(10, VelocityUnit.m_s) / Time(2, TimeUnit.s), "5 m/s²"),
        (Distance(100, DistanceUnit.m) / Velocity(20, VelocityUnit.m_s), "5 s"),
        (Time(1, TimeUnit.s) * Velocity(1, VelocityUnit.m_s), "1000 mm"),
        (Distance(1.0, DistanceUnit.m) / Area(1.0, AreaUnit.msq), "0.001 1/mm"),
        (Volume(1.0, VolumeUnit.mcb) / Area(1.0, AreaUnit.msq), "1000 mm"),
        (Area(2.0, AreaUnit.msq) * Area(3.0, AreaUnit.msq), "6 m⁴"),
        (Velocity(3.0, VelocityUnit.m_s) * Velocity(3.0, VelocityUnit.m_s), "9 m²/s²"),
    ],
)
def test_result_texts(q, text):
    assert str(q) == text


def test_plain_float_results():
    assert InverseDistance(2.0, InverseDistanceUnit._m) * Distance(3.0, DistanceUnit.m) == 6.0
    assert InverseArea(2.0, InverseAreaUnit._msq) * Area(3.0, AreaUnit.msq) == 6.0
    assert Area(3.0, AreaUnit.msq) * InverseArea(2.0, InverseAreaUnit._msq) == 6.0
    assert Angle.pi() / Angle.perpendicular() == 2.0


@pytest.mark.parametrize(
    "op, a, b",
    [
        (operator.mul, Angle(1, AngleUnit.rad), Distance(1, DistanceUnit.m)),
        (operator.mul, Time(1, TimeUnit.s), Time(1, TimeUnit.s)),
        (operator.mul, VelocitySquared.zero(), Time(1, TimeUnit.s)),
        (operator.truediv, Time(1, TimeUnit.s), Angle(1, AngleUnit.rad)),
        (operator.truediv, InverseArea.zero(), Area(1, AreaUnit.msq)),
    ],
)
def test_missing_rules(op, a, b):
    word = "Multiplication" if op is operator.mul else "Division"
    with pytest.raises(ValueError, match=f"^{word} of given objects is not possible\\.$"):
        op(a, b)


# ---- refusals ---------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "call, given, expected",
    [
        (lambda: Area(1.0, VolumeUnit.mcb), "VolumeUnit", "AreaUnit"),
        (lambda: Angle(1.0, AngularVelocityUnit.rad_s), "AngularVelocityUnit", "AngleUnit"),
        (lambda: Time(1, VelocityUnit.m_s), "VelocityUnit", "TimeUnit"),
        (lambda: AreaOfMoment(1.0, AreaUnit.msq), "AreaUnit", "AreaOfMomentUnit"),
        (lambda: AreaOfMoment(1.0, 0), "int", "AreaOfMomentUnit"),
        (lambda: AreaOfMoment.zero().to(AreaUnit.msq), "AreaUnit", "AreaOfMomentUnit"),
        (lambda: Velocity.c().to(AccelerationUnit.m_ssq), "AccelerationUnit", "VelocityUnit"),
    ],
)
def test_unit_of_another_class(call, given, expected):
    with pytest.raises(TypeError) as info:
        call()
    assert type(info.value) is TypeError
    assert str(info.value) == f"argument 'unit': '{given}' object cannot be converted to '{expected}'"


@pytest.mark.parametrize(
    "a, b",
    [
        (Angle(1, AngleUnit.rad), AngularVelocity(1, AngularVelocityUnit.rad_s)),
        (Area(1.0, AreaUnit.msq), Volume(1.0, VolumeUnit.mcb)),
        (Time(1, TimeUnit.s), Velocity(1, VelocityUnit.m_s)),
        (InverseArea.zero(), AreaOfMoment.zero()),
    ],
)
def test_different_classes_do_not_add_or_compare(a, b):
    for op in (operator.add, operator.sub, operator.lt):
        with pytest.raises(TypeError):
            op(a, b)
    assert a != b
