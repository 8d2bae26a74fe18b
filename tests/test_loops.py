"""Quantities in the loops of simulations and statistics: long chains of
products, quotients and scalings, and sums with a zero or an infinite operand."""
import ctypes
import math
import struct

import pytest

from mensorium import (Acceleration, AccelerationUnit, Area, AreaUnit, Density, Distance, DistanceUnit as U, Force,
                       ForceUnit, Mass, MassUnit, Stress, Time, TimeUnit, Vector3, Velocity, VelocityUnit, Volume,
                       VolumeUnit)

INF = float("inf")
NAN = float("nan")


def held(q):
    """The (multiplier, power) pair a quantity object holds, read from the
    object itself: it follows the object header."""
    return struct.unpack("<di", ctypes.string_at(id(q) + object.__basicsize__, 12))


def held_bits(q):
    """The held pair with the multiplier as its bits (NaN included)."""
    raw = ctypes.string_at(id(q) + object.__basicsize__, 12)
    return raw[:8], struct.unpack("<i", raw[8:])[0]


def negated_bits(q):
    m, p = held(q)
    return struct.pack("<d", -m), p


def repeat(q, step, n):
    for _ in range(n):
        q = step(q)
    return q


def damped(x0, n):
    """A position integrating a velocity that decays by 1 % a step."""
    x, w, dt = x0, Velocity(10.0, VelocityUnit.m_s), Time(0.01, TimeUnit.s)
    for _ in range(n):
        x, w = x + w * dt, w * 0.99
    return x, w


# ---- long chains agree with the same loop on floats ----------------------------------------

def plain_damped(x0, n):
    x, w = x0, 10.0
    for _ in range(n):
        x, w = x + w * 0.01, w * 0.99
    return x, w


def close(got, want):
    assert got == pytest.approx(want, rel=1e-9, abs=0)


def test_damped_motion_keeps_its_values():
    x, w = damped(Distance(0.0, U.m), 2000)
    fx, fw = plain_damped(0.0, 2000)
    close(w.to(VelocityUnit.m_s), fw)
    close(x.to(U.m), fx)
    assert str(x) == "10000 mm"


M = Distance(1.0, U.m)


@pytest.mark.parametrize("step, plain_step, n", [
    (lambda q: q * 0.5, lambda x: x * 0.5, 700),
    (lambda q: q / 0.999, lambda x: x / 0.999, 1000),
    (lambda q: 0.75 * q, lambda x: 0.75 * x, 1000),
    (lambda q: (q * Distance(0.9, U.m)) / M, lambda x: (x * 0.9) / 1.0, 500),
    (lambda q: Area(0.7, AreaUnit.msq) / (M * M / q), lambda x: 0.7 / (1.0 / x), 600),
], ids=["* 0.5", "/ 0.999", "0.75 *", "typed chain", "typed quotients"])
def test_long_chains_agree_with_floats(step, plain_step, n):
    q = repeat(Distance(1.0, U.m), step, n)
    assert type(q) is Distance
    close(q.to(U.m), repeat(1.0, plain_step, n))


@pytest.mark.parametrize("step, plain_step", [
    (lambda v: v * 0.98, lambda x: x * 0.98),
    (lambda v: v / 0.97, lambda x: x / 0.97),
], ids=["* 0.98", "/ 0.97"])
def test_vector_scaled_in_a_loop_keeps_its_values(step, plain_step):
    v = repeat(Vector3(1.0, -2.0, 3.0, U.m), step, 700)
    for i, start in enumerate((1.0, -2.0, 3.0)):
        close(v[i].to(U.m), repeat(start, plain_step, 700))
    close(v.norm().to(U.m), repeat(math.sqrt(14.0), plain_step, 700))


def test_a_multiplier_leaving_the_band_is_split_again():
    q = repeat(Velocity(10.0, VelocityUnit.m_s), lambda q: q * 0.99, 100)
    m, p = held(q)
    assert 1e99 < m < 1e100 and p == -99  # 9.9^100: still inside, kept
    m, p = held(q * 0.99)
    assert 1.0 <= m < 10.0 and p == 0  # 9.9^101 is 3.6e100: split as 3.6 x 10^100
    # zero, infinities and NaN keep their pairs
    assert held(Distance(1e300, U.m) * 0.0) == (0.0, 300)
    assert held(Distance(INF, U.m) * Distance(2.0, U.m)) == (INF, 0)


# Pairs that chains of a few dozen operations held before the band was
# introduced: nothing in ordinary use may change.
@pytest.mark.parametrize("make, cls, pair", [
    (lambda: Distance(5.0, U.km) * Distance(5.0, U.km), Area, (25.0, 6)),
    (lambda: Force(12.0, ForceUnit.kN) / Area(30.0, AreaUnit.cmsq), Stress, (0.39999999999999997, 7)),
    (lambda: Acceleration(9.81, AccelerationUnit.m_ssq) * Mass(3.0, MassUnit.lb), Force, (133.491537, -1)),
    (lambda: Density.steel() * Volume(2.5, VolumeUnit.l), Mass, (19.45, 0)),
    (lambda: Velocity(7.5, VelocityUnit.km_h) * Time(3.0, TimeUnit.h), Distance, (22.500000000000004, 3)),
    (lambda: Distance(100.0, U.m) / Time(9.58, TimeUnit.s), Velocity, (0.10438413361169102, 2)),
    (lambda: 0.75 * Distance(3.0, U.ft), Distance, (68.58, -2)),
    (lambda: Distance(3.0, U.ft) * 0.75, Distance, (68.58, -2)),
    (lambda: Distance(3.0, U.ft) / 0.999, Distance, (0.9153153153153153, 0)),
    (lambda: Distance(3.0, U.ft) / 7, Distance, (1.3062857142857143, -1)),
    (lambda: damped(Distance(1.0, U.m), 30)[1], Velocity, (7.397003733882774e+29, -29)),
    (lambda: damped(Distance(1.0, U.m), 30)[0], Distance, (0.36029962661171916, 1)),
    (lambda: repeat(M, lambda q: q * 0.5, 40), Distance, (9.09494701772928e+27, -40)),
    (lambda: repeat(M, lambda q: q / 0.999, 40), Distance, (1.0408316045042064e-40, 40)),
    (lambda: repeat(M, lambda q: 0.75 * q, 40), Distance, (1.0056585161637495e+35, -40)),
    (lambda: repeat(M, lambda q: (q * Distance(0.9, U.m)) / M, 40), Distance, (1.4780882941434585e+38, -40)),
    (lambda: repeat(Velocity(10.0, VelocityUnit.m_s), lambda q: q * 0.99, 90), Velocity,
     (4.0473197267831876e+89, -89)),
    (lambda: repeat(Vector3(1.0, 2.0, 3.0, U.m), lambda v: v * 0.98, 30)[0], Distance, (5.4548431938243555e+29, -30)),
    (lambda: repeat(Vector3(1.0, 2.0, 3.0, U.m), lambda v: v * 0.98, 30)[2], Distance, (1.636452958147306e+30, -30)),
    (lambda: (Vector3(1.0, 2.0, 3.0, U.m) / 0.7)[1], Distance, (0.28571428571428575, 1)),
    (lambda: Vector3(1.0, 2.0, 3.0, U.m).dot_vec(Vector3(4.0, 5.0, 6.0, U.cm)), Area, (0.32, 0)),
    (lambda: Vector3(1.0, 2.0, 3.0, U.m).cross(Vector3(4.0, 5.0, 6.0, U.cm))[1], Area, (0.6, -1)),
    (lambda: Vector3(1.0, 2.0, 3.0, U.m).norm(), Distance, (3.7416573867739413, 0)),
    (lambda: Distance(1, U.km) + Distance(250, U.m), Distance, (1.25, 3)),
    (lambda: Distance(1, U.km) - Distance(250, U.m), Distance, (0.75, 3)),
    (lambda: (Distance(3.0, U.m) * Distance(3.0, U.ft)).sqrt(), Distance, (16.562608490210714, -1)),
    (lambda: Velocity(90.0, VelocityUnit.km_h) / Time(12.0, TimeUnit.s) * Mass(1200.0, MassUnit.kg), Force,
     (2.5, 3)),
])
def test_ordinary_chains_keep_their_exact_pairs(make, cls, pair):
    q = make()
    assert type(q) is cls and held(q) == pair


# ---- sums and differences with a zero or an infinite operand -------------------------------

R = Distance(6378137.0, U.m)
ZERO_FAR = Distance(1e300, U.m) * 0.0  # a zero held with power 300
NEG_ZERO = -Distance.zero()
TINY = Distance(5e-30, U.m)


@pytest.mark.parametrize("x", [R, TINY, Distance(1e-17, U.m), -R, Distance(INF, U.m), Distance(NAN, U.m)],
                         ids=["R", "tiny", "1e-17", "-R", "inf", "nan"])
@pytest.mark.parametrize("zero", [Distance.zero(), NEG_ZERO, ZERO_FAR, Distance(1e-300, U.m) * 0.0],
                         ids=["zero", "-zero", "zero far above", "zero far below"])
def test_adding_or_subtracting_zero_leaves_the_operand_as_it_is(x, zero):
    assert held_bits(x + zero) == held_bits(zero + x) == held_bits(x - zero) == held_bits(x)
    assert held_bits(zero - x) == negated_bits(x)


def test_zero_sums_in_use():
    assert (R + Distance.zero()).to(U.m) == 6378137.0
    assert sum([R, R], Distance.zero()) == R + R
    assert held(sum([R], Distance.zero())) == held(R)
    assert Vector3(3.0, 0.0, 0.0, U.m).norm().to(U.m) == 3.0
    # two zeros still align as before
    assert held(Distance.zero() + ZERO_FAR) == (0.0, 300)
    assert held(Distance(7.0, U.m) - Distance(7.0, U.m)) == (0.0, 0)


def test_running_variance():
    data = [6378137.0, 6378137.01, 6378136.99, 6378137.0]
    mean, m2 = Distance.zero(), Area.zero()
    fmean, fm2 = 0.0, 0.0
    for k, v in enumerate(data, 1):
        x = Distance(v, U.m)
        d = x - mean
        mean = mean + d / k
        m2 = m2 + d * (x - mean)
        fd = v - fmean
        fmean += fd / k
        fm2 += fd * (v - fmean)
    assert mean.to(U.m) == pytest.approx(fmean, rel=1e-15)
    assert (m2 / 3).to(AreaUnit.msq) == pytest.approx(fm2 / 3, rel=1e-6)


FAR = Distance(1e300, U.m) * 1e30  # held with power 330


@pytest.mark.parametrize("expr, value", [
    ("inf + FAR", INF), ("FAR + inf", INF), ("inf - FAR", INF), ("FAR - inf", -INF),
    ("-inf + FAR", -INF), ("FAR - -inf", INF),
    ("inf + inf", INF), ("inf - inf", NAN), ("inf + -inf", NAN), ("nan + FAR", NAN), ("FAR - nan", NAN),
    ("inf + Distance(2.0, U.m)", INF), ("Distance(2.0, U.m) - inf", -INF),
])
def test_infinite_operands(expr, value):
    inf, nan = Distance(INF, U.m), Distance(NAN, U.m)
    got = eval(expr, {"inf": inf, "nan": nan, "FAR": FAR, "Distance": Distance, "U": U}).to(U.m)
    assert got == value or (math.isnan(value) and math.isnan(got))


def test_an_infinite_sum_keeps_the_infinite_operand():
    inf = Distance(INF, U.m)
    assert held(inf + FAR) == held(FAR + inf) == (INF, 0)
    very_far = FAR * 1e300 * 1e70  # held with power 700: the difference aligns on it
    assert held(very_far)[1] == 700
    assert held(inf - very_far) == (INF, 0) and held(very_far - inf) == (-INF, 0)
