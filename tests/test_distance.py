"""The quantity-class and unit-enumeration templates, on Distance."""
import math
import struct

import pytest

from mensorium import (Area, AreaUnit, Distance, DistanceUnit as U, InverseDistance, InverseDistanceUnit, Time, TimeUnit,
                       Vector3, Velocity, VolumeUnit)

INF = float("inf")
NAN = float("nan")


# ---- construction, conversion, text ---------------------------------------------------

@pytest.mark.parametrize("value, unit, text, metres", [
    (5.0, U.km, "5000000 mm", 5000.0),
    (1, U.mi, "1610000 mm", 1609.344),
    (-2.5, U.ft, "-762 mm", -0.762),
    (1, U.inch, "25.4 mm", 0.0254),
    (7, U.nm, "0.000007 mm", 7e-9),
    (12.34, U.cm, "123 mm", 0.1234),
    (4.449, U.cm, "44.5 mm", 0.04449),
    (1.234, U.mm, "1.23 mm", 0.001234),
    (2 / 3, U.m, "667 mm", 2 / 3),
    (1.005, U.m, "1010 mm", 1.005),
    (123456789, U.m, "122999999999.99998 mm", 123456789.0),
    (0.0, U.km, "0 mm", 0.0),
    (-0.0, U.mi, "0 mm", 0.0),
    (1, U.ly, "9460000000000000000 mm", 9.460536207068015e15),
    (1e23, U.m, "99999999999999990000000000 mm", 1e23),
])
def test_construction_text_and_metres(value, unit, text, metres):
    d = Distance(value, unit)
    assert str(d) == repr(d) == text
    assert d.to(U.m) == pytest.approx(metres, rel=1e-15, abs=0)


def test_construction_keeps_the_exact_pair():
    # (1.609344, 3): 10^3 * 1.609344, no renormalisation after the factor
    assert Distance(1, U.mi).to(U.m) == 1000.0 * 1.609344
    assert Distance(5.0, U.km).to(U.mi) == 5.0 / 1.609344 * 1.0
    assert Distance(-2.5, U.ft).to(U.m) == 0.1 * -7.62
    assert Distance(1, U.yd).to(U.yd) == 0.1 * (9.144 / 9.144) * 10


@pytest.mark.parametrize("index, name", list(enumerate([
    "km", "m", "dm", "cm", "mm", "um", "nm", "mi", "yd", "ft", "inch", "planck", "fm", "an", "AU", "ly",
    "pc", "kpc", "Mpc", "Gpc", "solar_radius", "earth_radius", "lunar_radius", "jupiter_radius"])))
def test_every_unit_round_trips(index, name):
    unit = getattr(U, name)
    assert int(unit) == index
    assert repr(unit) == str(unit) == "DistanceUnit." + name
    assert Distance(3.0, unit).to(unit) == pytest.approx(3.0, rel=1e-15)


def test_special_values():
    inf = Distance(INF, U.km)
    assert inf.to(U.m) == INF and str(inf) == "inf mm" and str(-inf) == "-inf mm"
    nan = Distance(NAN, U.km)
    assert str(nan) == "NaN mm" and str(-nan) == "NaN mm"
    assert not nan == nan and nan != nan and not nan < nan and not nan >= nan
    assert str(-Distance.zero()) == "-0 mm"
    assert str(0 * Distance(-3, U.m)) == "-0 mm"
    assert str(Distance(-3, U.m) * 0) == "-0 mm"


def test_extreme_magnitudes_keep_their_value():
    tiny = Distance(1e-320, U.m)
    assert tiny.to(U.m) == 1e-320
    assert str(tiny).endswith("01 mm") and "NaN" not in str(tiny)
    assert str(Distance(5e-324, U.m)).endswith("494 mm")
    assert str(Distance(1e-310, U.m)) == "0." + "0" * 306 + "1 mm"
    # a value that overflows only when shown in millimetres
    assert str(Distance(1.7e308, U.m)) == "inf mm"


def test_constants():
    assert str(Distance.r_e()) == "0.00000000000282 mm"
    assert Distance.r_e().to(U.fm) == 2.8179403227
    assert str(Distance.a_0()) == "0.0000000529 mm"
    assert Distance.a_0().to(U.an) == (1 / 10) * 5.29177210544
    assert Distance.zero().to(U.m) == 0.0


# ---- comparison ------------------------------------------------------------------------

@pytest.mark.parametrize("a, b, equal", [
    (Distance(1, U.km), Distance(1000, U.m), True),
    (Distance(1, U.ft), Distance(30.48, U.cm), True),
    (Distance(1, U.m), Distance(1, U.m) + Distance(0.5, U.nm), True),
    (Distance(1, U.m), Distance(1, U.m) + Distance(2, U.nm), False),
    (Distance.zero(), Distance(1e-300, U.m), False),
    (Distance(INF, U.m), Distance(INF, U.km), True),
    (Distance(INF, U.m), Distance(-INF, U.m), False),
    (Distance(INF, U.m), Distance(1e300, U.m), False),
    (Distance(1e300, U.m), Distance(INF, U.m), False),
])
def test_equality(a, b, equal):
    assert (a == b) is equal
    assert (a != b) is (not equal)


def test_ordering_and_foreign_operands():
    a, b = Distance(1, U.m), Distance(2, U.m)
    assert a < b and a <= b and b > a and b >= a and not a > b
    assert (Distance(1, U.m) == 1.0) is False and (Distance(1, U.m) != 1.0) is True
    with pytest.raises(TypeError):
        a < 2
    with pytest.raises(TypeError):
        a < U.m


def test_equality_tolerance_is_relative_to_the_left_operand():
    a = Distance(1.0, U.m)
    b = Distance(1.0 + 1.5e-9, U.m)
    c = Distance(1.0 + 0.9e-9, U.m)
    assert a == c and c == a
    assert a != b


# ---- arithmetic ----------------------------------------------------------------------------

def test_negation_and_absolute_value():
    d = Distance(-2.5, U.ft)
    assert str(-d) == "762 mm" and str(abs(d)) == "762 mm" and str(abs(-d)) == "762 mm"


@pytest.mark.parametrize("a, b, total, difference", [
    (Distance(1, U.km), Distance(250, U.m), "1250000 mm", "750000 mm"),
    (Distance(1, U.km), Distance(-1, U.km), "0 mm", "2000000 mm"),
    (Distance(10, U.m), Distance(1, U.cm), "10000 mm", "9990 mm"),
    (Distance(INF, U.m), Distance(1, U.m), "inf mm", "inf mm"),
])
def test_addition_and_subtraction(a, b, total, difference):
    assert str(a + b) == total
    assert str(a - b) == difference


def test_sum_is_renormalised_by_rounding():
    # value_add(0, 0, 2.0, 1.5) gives (0.35, 1)
    s = Distance(2.0, U.m) + Distance(1.5, U.m)
    assert s.to(U.m) == 10.0 * 0.35
    # aligned on the mean power for the difference: (0.75, 3)
    diff = Distance(1, U.km) - Distance(250, U.m)
    assert diff.to(U.m) == 1000.0 * 0.75


def test_far_apart_powers_still_subtract():
    big, small = Distance(1, U.Gpc), Distance(1, U.planck)
    assert big - small == big
    assert (small - big).to(U.Gpc) == pytest.approx(-1.0)
    huge = Distance(1e300, U.m)
    assert (huge - Distance(1e-300, U.m)).to(U.m) == 1e300


# Pairs whose power of ten alone leaves the float range although their
# value, or the result of an operation on them, does not.
BIG = Distance(9e150, U.m) * Distance(9e150, U.m)  # an Area held as (81, 300)
TINY = Distance(1e-157, U.m) * Distance(1e-157, U.m)  # an Area held as (1, -314)
HIGH = Distance(1e300, U.m) * 1e9 / 9.0  # held with power 309
HIGH_M = 1.1111111111111112e308  # its value in metres


def test_subtraction_aligns_on_the_larger_power_where_the_mean_overflows():
    assert (BIG - TINY).to(AreaUnit.msq) == (BIG + -TINY).to(AreaUnit.msq) == 8.099999999999997e301
    a, b = Distance(5e307, U.m), Distance(5e-309, U.m)
    assert (a - b).to(U.m) == 5e307
    assert a.close_abs(b, a)
    # a zero held with a power far out of range is still zero
    v = HIGH * HIGH * HIGH
    assert (v - v).to(VolumeUnit.mcb) == 0.0 and str(v - v) == "0 dm³"


def test_comparisons_and_quotients_agree_with_to_beyond_the_float_range():
    assert HIGH.to(U.m) == HIGH_M
    same = Distance(HIGH_M, U.m)
    assert HIGH == same and same == HIGH and not HIGH != same
    assert HIGH < Distance(1.5e308, U.m) and HIGH > Distance(1e308, U.m) and HIGH <= same
    assert HIGH.close_rel(same, 1e-12) and HIGH.close_abs(same, Distance(1e293, U.m))
    assert HIGH / Distance(1.0, U.m) == HIGH_M
    assert HIGH * InverseDistance(1.0, InverseDistanceUnit._m) == HIGH_M
    assert Vector3(HIGH, HIGH, HIGH) == Vector3(same, same, same)
    s, t = Distance(5e-309, U.m), Distance(9e-309, U.m)
    assert s != t and s < t and not t <= s
    assert not s.close_rel(t, 0.1) and s.close_abs(t, Distance(5e-309, U.m))
    assert t / s == pytest.approx(1.8)


@pytest.mark.parametrize("op", ["+", "-"])
def test_addition_only_within_the_class(op):
    d = Distance(1, U.m)
    for other in (0, 1.0, Area(1, AreaUnit.msq), U.m):
        with pytest.raises(TypeError):
            eval(f"d {op} other")
        with pytest.raises(TypeError):
            eval(f"other {op} d")
    with pytest.raises(TypeError):
        sum([d, d])


def test_scaling_by_numbers():
    d = Distance(3, U.m)
    assert (2.0 * d).to(U.m) == 6.0 and (d * 2.0).to(U.m) == 6.0
    assert (250 * d).to(U.m) == 100.0 * 7.5
    assert (True * d) == d
    assert isinstance(d / 2, Distance) and (d / 2).to(U.m) == 1.5
    assert (d / 0).to(U.m) == INF
    assert math.isnan((Distance.zero() / 0).to(U.m))
    assert (INF * d).to(U.m) == INF and (d * INF) == (INF * d)


def test_products_and_quotients():
    d = Distance(5, U.km)
    area = d * d
    assert type(area) is Area and area.to(AreaUnit.msq) == 25.0 * 1e6
    assert Distance(3, U.m) / Distance(1.5, U.m) == 2.0
    assert type(Distance(3, U.m) / Time(1.5, TimeUnit.s)) is Velocity
    assert type(InverseDistance(2, InverseDistanceUnit._m) * Distance(3, U.dm)) is float


@pytest.mark.parametrize("expr, error, message", [
    ("d * 'a'", ValueError, "Cannot interpret given value as Quantity"),
    ("d * U.m", ValueError, "Cannot interpret given value as Quantity"),
    ("d / 'a'", ValueError, "Cannot interpret given value as Quantity"),
    ("d * Time.zero()", ValueError, "Multiplication of given objects is not possible."),
    ("d / Area(1, AreaUnit.msq) / Time.zero()", ValueError, "Division of given objects is not possible."),
    ("'a' * d", TypeError, None),
    ("2 / d", TypeError, None),
    ("None * d", TypeError, None),
])
def test_arithmetic_errors(expr, error, message):
    d = Distance(1, U.m)
    with pytest.raises(error) as info:
        eval(expr)
    if message:
        assert str(info.value) == message


# ---- close_abs, close_rel -------------------------------------------------------------------

def test_close_abs():
    one = Distance(1, U.m)
    mm = Distance(1, U.mm)
    assert one.close_abs(Distance(1.001, U.m), mm)
    assert not one.close_abs(Distance(1.002, U.m), mm)
    assert not one.close_abs(Distance(1.0001, U.m), -mm)


@pytest.mark.parametrize("a, b, t, close", [
    (100, 101, 0.01, True),
    (100, 102, 0.01, False),
    (-100, -101, 0.01, True),
    (5, 5, 0.0, True),
    (5, 5.000001, 0.0, False),
])
def test_close_rel(a, b, t, close):
    assert Distance(a, U.m).close_rel(Distance(b, U.m), t) is close


# ---- argument binding and conversion errors ----------------------------------------------

def test_binding_messages():
    d = Distance(1, U.m)
    cases = [
        (lambda: Distance(1.0), "Distance.__new__() missing 1 required positional argument: 'unit'"),
        (lambda: Distance(), "Distance.__new__() missing 2 required positional arguments: 'value' and 'unit'"),
        (lambda: Distance(1.0, U.m, 3), "Distance.__new__() takes 2 positional arguments but 3 were given"),
        (lambda: d.to(), "Distance.to() missing 1 required positional argument: 'unit'"),
        (lambda: d.to(U.m, U.km), "Distance.to() takes 1 positional arguments but 2 were given"),
        (lambda: Distance(1.0, U.m, value=2.0), "Distance.__new__() got multiple values for argument 'value'"),
        (lambda: d.to(units=U.m), "Distance.to() got an unexpected keyword argument 'units'"),
        (lambda: d.close_abs(d), "Distance.close_abs() missing 1 required positional argument: 'threshold'"),
        (lambda: d.close_rel(), "Distance.close_rel() missing 2 required positional arguments: 'other' and "
                                "'threshold'"),
    ]
    for call, message in cases:
        with pytest.raises(TypeError) as info:
            call()
        assert str(info.value) == message
    assert Distance(value=1.0, unit=U.m) == Distance(unit=U.m, value=1.0) == Distance(1, U.m)
    assert d.to(unit=U.mm) == 1000.0
    assert Distance.__new__(Distance, 2.0, U.m) == Distance(2, U.m)


@pytest.mark.parametrize("call, message", [
    (lambda: Distance(1.0, AreaUnit.msq), "argument 'unit': 'AreaUnit' object cannot be converted to 'DistanceUnit'"),
    (lambda: Distance(1.0, 1), "argument 'unit': 'int' object cannot be converted to 'DistanceUnit'"),
    (lambda: Distance(1.0, None), "argument 'unit': 'NoneType' object cannot be converted to 'DistanceUnit'"),
    (lambda: Distance("1", AreaUnit.msq), "argument 'value': must be real number, not str"),
    (lambda: Distance(U.km, U.m), "argument 'value': must be real number, not builtins.DistanceUnit"),
    (lambda: Distance(1, U.m).to(AreaUnit.msq), "argument 'unit': 'AreaUnit' object cannot be converted to "
                                                 "'DistanceUnit'"),
    (lambda: Distance(1, U.m).close_abs(5, 1e-3), "argument 'other': 'int' object cannot be converted to "
                                                   "'Distance'"),
    (lambda: Distance(1, U.m).close_abs(U.km, 1e-3), "argument 'other': 'DistanceUnit' object cannot be "
                                                      "converted to 'Distance'"),
    (lambda: Distance(1, U.m).close_abs(Distance(1, U.m), 1.0), "argument 'threshold': 'float' object cannot "
                                                                 "be converted to 'Distance'"),
    (lambda: Distance(1, U.m).close_rel(Distance(1, U.m), "x"), "argument 'threshold': must be real number, "
                                                                 "not str"),
])
def test_argument_conversion_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message
    assert info.value.__cause__ is None


def test_type_names_in_messages_are_qualified():
    def local():
        class C:
            pass
        return C()

    with pytest.raises(TypeError, match=r"'test_type_names_in_messages_are_qualified\.<locals>\.local\.<locals>\.C' "
                                        r"object cannot be converted to 'DistanceUnit'"):
        Distance(1, local())

    weird = type("W", (), {})
    weird.__qualname__ = "bad\udcffname"
    with pytest.raises(TypeError, match="'<failed to extract type name>' object cannot be converted"):
        Distance(1, weird())
    weird.__qualname__ = "nul\0inside"
    with pytest.raises(TypeError) as info:
        Distance(1, weird())
    assert str(info.value) == "argument 'unit': 'nul\0inside' object cannot be converted to 'DistanceUnit'"


def test_only_an_exact_type_error_is_renamed():
    class SubTypeError(TypeError):
        pass

    cause = ValueError("root")

    class Raises:
        def __init__(self, exc):
            self.exc = exc

        def __float__(self):
            raise self.exc

    with pytest.raises(SubTypeError):
        Distance(Raises(SubTypeError("sub")), U.m)
    error = TypeError("plain")
    error.__cause__ = cause
    with pytest.raises(TypeError) as info:
        Distance(Raises(error), U.m)
    assert str(info.value) == "argument 'value': plain"
    assert info.value.__cause__ is cause
    with pytest.raises(OverflowError):
        Distance(10**400, U.m)
    with pytest.raises(ZeroDivisionError):
        Distance(Raises(ZeroDivisionError()), U.m)


@pytest.mark.parametrize("exc", [KeyboardInterrupt, SystemExit, MemoryError])
def test_fatal_errors_of_conversion_hooks_pass_through(exc):
    class Hook:
        def __float__(self):
            raise exc()

        def __index__(self):
            raise exc()

    d = Distance(1, U.m)
    with pytest.raises(exc):
        d * Hook()
    with pytest.raises(exc):
        Hook() * d
    with pytest.raises(exc):
        U.m == Hook()


def test_numbers_with_hooks_are_read():
    class F:
        def __float__(self):
            return 2.0

    class I:
        def __index__(self):
            return 3

    class OnlyIndex:
        def __float__(self):
            raise TypeError("no float")

        def __index__(self):
            return 4

    d = Distance(1, U.m)
    assert (d * F()).to(U.m) == 2.0 and (F() * d).to(U.m) == 2.0
    assert (d * I()).to(U.m) == 3.0 and (d / I()).to(U.m) == pytest.approx(1 / 3)
    assert (d * OnlyIndex()).to(U.m) == 4.0
    assert (d * 2**70).to(U.m) == pytest.approx(2.0**70, rel=1e-15)
    with pytest.raises(ValueError, match="Cannot interpret"):
        d * 10**400
    assert Distance(F(), U.m) == Distance(2, U.m) and Distance(I(), U.m) == Distance(3, U.m)


class FloatSubclass(float):
    pass


def bits(q):
    return struct.pack("<d", q if isinstance(q, float) else q.to(U.m))


@pytest.mark.parametrize("x", [2.5, 3.0, -0.0, 0.0, 1e-310, 7e300, -1.5e-5, INF, NAN])
def test_exact_floats_give_the_results_of_other_float_objects(x):
    # Exact floats are read directly; a float subclass takes the general reader.
    d = Distance(1.234, U.km)
    for exact, general in [(d * x, d * FloatSubclass(x)), (x * d, FloatSubclass(x) * d),
                           (d / x, d / FloatSubclass(x))]:
        assert type(exact) is type(general) and repr(exact) == repr(general)
        assert bits(exact) == bits(general)


def test_conversion_hooks_of_operands_run_once():
    calls = []

    class F:
        def __float__(self):
            calls.append("float")
            return 2.0

    class I:
        def __index__(self):
            calls.append("index")
            return 3

    class G(float):
        def __float__(self):
            calls.append("subclass")
            return 99.0

    d = Distance(1, U.m)
    for op in (lambda h: d * h, lambda h: h * d, lambda h: d / h):
        for hook, expected, value in ((F(), ["float"], 2.0), (I(), ["index"], 3.0), (G(5.0), [], 5.0)):
            calls.clear()
            r = op(hook)
            assert calls == expected
            assert bits(r) == bits(op(value))


# ---- unit enumerations ------------------------------------------------------------------------

def test_unit_variants():
    assert U.km is U.km and type(U.km) is U
    assert U.km == U.km and U.km != U.m and not U.km == U.m
    assert U.km == 0 and 0 == U.km and U.m == True and U.km != 5  # noqa: E712
    assert not U.m == 1.0 and not U.km == -1 and not U.km == 2**70
    assert not U.km == AreaUnit.kmsq
    for bad in (lambda: U.km < U.m, lambda: U.km < 1, lambda: float(U.km), lambda: [1, 2][U.m]):
        with pytest.raises(TypeError):
            bad()
    for call in (lambda: U(), lambda: U(0)):
        with pytest.raises(TypeError, match="^No constructor defined for DistanceUnit$"):
            call()


def test_unit_ordering_reads_the_index_hook_first():
    seen = []

    class I:
        def __index__(self):
            seen.append(1)
            return 0

    with pytest.raises(TypeError):
        U.km < I()
    assert seen == [1]
    assert U.km == I()
