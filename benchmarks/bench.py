"""Nanoseconds per operation for mensorium, beside the same-shaped operation on
plain Python floats (or three-element NumPy arrays for the vectors), measured
in the same run.

    tools/run.sh bench            (builds first)
    python benchmarks/bench.py    (with mensorium importable)
"""
import math
import sys
import timeit

import mensorium as m

try:
    import numpy as np
except ImportError:  # the vector rows are skipped without NumPy
    np = None

U = DistanceUnit = m.DistanceUnit
Distance = m.Distance
d = m.Distance(5.0, U.km)
e = m.Distance(3.0, U.m)
a = m.Area(4.0, m.AreaUnit.msq)
v = m.Velocity(3.0, m.VelocityUnit.m_s)
t = m.Time(2.0, m.TimeUnit.s)
x, y = 5.0, 3.0

env = dict(globals())

# (label, mensorium statement, reference label, reference statement[, setup]).
# A setup runs in the timing function itself, so the names it binds are
# local variables of the timed loop.
CASES = [
    ("Distance(5.0, DistanceUnit.km)", "Distance(5.0, DistanceUnit.km)", "float(x)", "float(x)"),
    ("Distance(5.0, km), km a local", "Distance(5.0, km)", "float(x)", "float(x)", "km = DistanceUnit.km"),
    ("d * d", "d * d", "x * y", "x * y"),
    ("d * e", "d * e", "x * y", "x * y"),
    ("d + e", "d + e", "x + y", "x + y"),
    ("d == e", "d == e", "x == y", "x == y"),
    ("d.to(DistanceUnit.m)", "d.to(U.m)", "x.__abs__()", "x.__abs__()"),
    ("str(d)", "str(d)", "str(x)", "str(x)"),
    ("2.0 * d", "2.0 * d", "2.0 * x", "2.0 * x"),
    ("a.sqrt()", "a.sqrt()", "math.sqrt(x)", "math.sqrt(x)"),
    ("Velocity * Time", "v * t", "x * y", "x * y"),
    ("Area / Distance", "a / e", "x / y", "x / y"),
]

if hasattr(m, "Matrix3") and np is not None:
    env.update(
        vec=m.Vector3(1.0, 2.0, 3.0, U.m), wec=m.Vector3(4.0, 5.0, 6.0, U.m),
        arr=np.array([1.0, 2.0, 3.0]), brr=np.array([4.0, 5.0, 6.0]),
        mat=m.Matrix3([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]]),
        marr=np.arange(9.0).reshape(3, 3), nested=[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]],
        np=np,
    )
    CASES += [
        ("Vector3(1.0, 2.0, 3.0, unit)", "m.Vector3(1.0, 2.0, 3.0, U.m)", "np.array([1.0, 2.0, 3.0])",
         "np.array([1.0, 2.0, 3.0])"),
        ("v + w", "vec + wec", "a + b (arrays)", "arr + brr"),
        ("v.dot_vec(w)", "vec.dot_vec(wec)", "np.dot(a, b)", "np.dot(arr, brr)"),
        ("v.cross(w)", "vec.cross(wec)", "np.cross(a, b)", "np.cross(arr, brr)"),
        ("v.norm()", "vec.norm()", "np.linalg.norm(a)", "np.linalg.norm(arr)"),
        ("v.to_array(unit)", "vec.to_array(U.m)", "a.copy()", "arr.copy()"),
        ("Vector3.from_array(a)", "m.Vector3.from_array(arr)", "np.array(a)", "np.array(arr)"),
        ("Matrix3(nested list)", "m.Matrix3(nested)", "np.array(nested)", "np.array(nested)"),
        ("Matrix3.from_array(a)", "m.Matrix3.from_array(marr)", "np.array(a) (3x3)", "np.array(marr)"),
        ("m.transpose()", "mat.transpose()", "a.T.copy()", "marr.T.copy()"),
        ("m[i, j]", "mat[1, 2]", "a[i, j]", "marr[1, 2]"),
        ("m.to_array()", "mat.to_array()", "a.copy() (3x3)", "marr.copy()"),
    ]


# Ratios with an upper bound that the module is meant to stay under:
# (label of a case above, bound).
TARGETS = [
    ("d * e", 1.5),
    ("d + e", 1.6),
    ("Distance(5.0, km), km a local", 2.5),
    ("v.to_array(unit)", 0.7),
]


def ns_per_op(stmt, setup="pass"):
    timer = timeit.Timer(stmt, setup=setup, globals=env)
    number, _ = timer.autorange()
    number = max(number, 1) * 2
    best = min(timer.repeat(repeat=5, number=number))
    return best / number * 1e9


def main():
    print(f"CPython {sys.version.split()[0]}, NumPy {np.__version__ if np else 'absent'}")
    print(f"{'operation':34} {'ns/op':>8}   {'reference':24} {'ns/op':>8}  {'ratio':>6}")
    ratios = {}
    for label, stmt, ref_label, ref, *setup in CASES:
        ours, theirs = ns_per_op(stmt, *setup), ns_per_op(ref)
        ratios[label] = ours / theirs
        print(f"{label:34} {ours:8.1f}   {ref_label:24} {theirs:8.1f}  {ours / theirs:6.2f}")
    print()
    print(f"{'target':34} {'ratio':>8}   {'bound':>6}")
    for label, bound in TARGETS:
        if label not in ratios:
            print(f"{label:34} {'-':>8}   {bound:6.2f}  (not measured)")
            continue
        ratio = ratios[label]
        print(f"{label:34} {ratio:8.2f}   {bound:6.2f}  {'met' if ratio <= bound else 'MISSED'}")


if __name__ == "__main__":
    main()
