"""A short tour of mensorium: quantities with units, arithmetic across classes,
and vectors of quantities."""
from mensorium import (
    Area, AreaUnit, Distance, DistanceUnit, Force, ForceUnit, Stress, StressUnit, Time, TimeUnit,
    Velocity, VelocityUnit, Vector3,
)

# Construction from a value and a unit; conversion to any unit of the class.
d = Distance(5.0, DistanceUnit.km)
print("d              =", d)                       # printed in millimetres
print("d in metres    =", d.to(DistanceUnit.m))
print("d in miles     =", d.to(DistanceUnit.mi))

# Products and quotients become the class the dimensions call for.
a = d * d
print("d * d          =", a, "->", type(a).__name__, "=", a.to(AreaUnit.msq), "m²")
v = Distance(100.0, DistanceUnit.m) / Time(9.58, TimeUnit.s)
print("100 m / 9.58 s =", v, "->", type(v).__name__, "=", round(v.to(VelocityUnit.km_h), 2), "km/h")
s = Force(12.0, ForceUnit.kN) / Area(30.0, AreaUnit.cmsq)
print("12 kN / 30 cm² =", s, "->", type(s).__name__, "=", s.to(StressUnit.MPa), "MPa")
print("sqrt(a)        =", a.sqrt())

# Comparison within a relative tolerance, closeness tests, constants.
print("1 km == 1000 m :", Distance(1, DistanceUnit.km) == Distance(1000, DistanceUnit.m))
print("close_rel 1%   :", Distance(100, DistanceUnit.m).close_rel(Distance(101, DistanceUnit.m), 0.01))
print("speed of light =", Velocity.c())

# Mixing classes that do not combine is an error, not a silent number.
try:
    d + Time(1.0, TimeUnit.s)
except TypeError as error:
    print("d + 1 s        -> TypeError:", error)

# Vectors of quantities.
r = Vector3(1.0, 2.0, 2.0, DistanceUnit.m)
print("r              =", r)
print("|r|            =", r.norm())
print("r x (1 m, 0, 0)=", r.cross(Vector3.x() * Distance(1.0, DistanceUnit.m)))
print("stress         =", Stress(250.0, StressUnit.MPa))
