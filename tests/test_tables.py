"""The product and quotient tables of the quantity core, walked from Python
over every rule, with each operand given in its class's first unit."""

import pytest

import mensorium as ms

# Size of the first unit of each class (variant index 0) in the class's base
# unit.
FIRST_UNIT = {
    "ForceDistance": 1.0, "ForceVolume": 1.0, "AreaOfMoment": 1.0, "Mass": 1e-6, "Density": 1e3,
    "AngularAcceleration": 1.0, "Volume": 1e9, "ForceArea": 1.0, "StressSquared": 1.0, "InverseArea": 1.0,
    "Angle": 1.0, "Strain": 1.0, "MassPerDistance": 1.0, "Stress": 1.0, "Time": 1e-9, "Stiffness": 1e3,
    "Force": 1e9, "Charge": 1.0, "Compliance": 1.0, "ForcePerVolume": 1.0, "Area": 1e6, "AngularVelocity": 1.0,
    "InverseDistance": 1e-3, "Distance": 1e3, "Acceleration": 1.0, "Velocity": 1e3, "VelocitySquared": 1.0,
    "Voltage": 1.0, "ForcePerDistancePowerFour": 1e12,
}

# left x right -> result ("Float" for a plain number).
PRODUCTS = [
    ("ForceDistance", "Distance", "ForceArea"),
    ("AreaOfMoment", "Stress", "ForceArea"),
    ("Mass", "VelocitySquared", "ForceDistance"),
    ("Density", "Volume", "Mass"),
    ("Density", "Acceleration", "ForcePerVolume"),
    ("AngularAcceleration", "Time", "AngularVelocity"),
    ("ForceArea", "Distance", "ForceVolume"),
    ("InverseArea", "AreaOfMoment", "Area"),
    ("InverseArea", "Area", "Float"),
    ("MassPerDistance", "Distance", "Mass"),
    ("MassPerDistance", "Acceleration", "Stiffness"),
    ("Stress", "Volume", "ForceDistance"),
    ("Stress", "Strain", "Stress"),
    ("Stress", "Stress", "StressSquared"),
    ("Stress", "Distance", "Stiffness"),
    ("Stiffness", "AreaOfMoment", "ForceVolume"),
    ("Force", "Area", "ForceArea"),
    ("Force", "Distance", "ForceDistance"),
    ("Compliance", "ForceArea", "Volume"),
    ("Compliance", "Force", "Distance"),
    ("ForcePerVolume", "Volume", "Force"),
    ("ForcePerVolume", "Area", "Stiffness"),
    ("ForcePerVolume", "InverseDistance", "ForcePerDistancePowerFour"),
    ("ForcePerVolume", "Distance", "Stress"),
    ("Area", "Density", "MassPerDistance"),
    ("Area", "Stress", "Force"),
    ("Area", "Area", "AreaOfMoment"),
    ("AngularVelocity", "Time", "Angle"),
    ("AngularVelocity", "Distance", "Velocity"),
    ("InverseDistance", "ForceDistance", "Force"),
    ("InverseDistance", "Volume", "Area"),
    ("InverseDistance", "Stress", "ForcePerVolume"),
    ("InverseDistance", "Area", "Distance"),
    ("InverseDistance", "InverseDistance", "InverseArea"),
    ("InverseDistance", "Distance", "Float"),
    ("Distance", "Volume", "AreaOfMoment"),
    ("Distance", "InverseArea", "InverseDistance"),
    ("Distance", "Strain", "Distance"),
    ("Distance", "Stiffness", "Force"),
    ("Distance", "Area", "Volume"),
    ("Distance", "Distance", "Area"),
    ("Acceleration", "Mass", "Force"),
    ("Acceleration", "Time", "Velocity"),
    ("Velocity", "Time", "Distance"),
    ("Velocity", "Velocity", "VelocitySquared"),
    ("Voltage", "Charge", "ForceDistance"),
    ("ForcePerDistancePowerFour", "Volume", "Stiffness"),
]

# dividend / divisor -> result.
QUOTIENTS = [
    ("ForceDistance", "Mass", "VelocitySquared"),
    ("ForceDistance", "Volume", "Stress"),
    ("ForceDistance", "Stress", "Volume"),
    ("ForceDistance", "Force", "Distance"),
    ("ForceDistance", "Charge", "Voltage"),
    ("ForceDistance", "Distance", "Force"),
    ("ForceDistance", "VelocitySquared", "Mass"),
    ("ForceDistance", "Voltage", "Charge"),
    ("ForceVolume", "AreaOfMoment", "Stiffness"),
    ("ForceVolume", "ForceArea", "Distance"),
    ("ForceVolume", "Stiffness", "AreaOfMoment"),
    ("ForceVolume", "Distance", "ForceArea"),
    ("AreaOfMoment", "Volume", "Distance"),
    ("AreaOfMoment", "Area", "Area"),
    ("AreaOfMoment", "Distance", "Volume"),
    ("Mass", "Density", "Volume"),
    ("Mass", "Volume", "Density"),
    ("Mass", "MassPerDistance", "Distance"),
    ("Mass", "Distance", "MassPerDistance"),
    ("Volume", "ForceArea", "Compliance"),
    ("Volume", "Compliance", "ForceArea"),
    ("Volume", "Area", "Distance"),
    ("Volume", "Distance", "Area"),
    ("ForceArea", "ForceDistance", "Distance"),
    ("ForceArea", "AreaOfMoment", "Stress"),
    ("ForceArea", "Stress", "AreaOfMoment"),
    ("ForceArea", "Force", "Area"),
    ("ForceArea", "Area", "Force"),
    ("ForceArea", "Distance", "ForceDistance"),
    ("StressSquared", "Stress", "Stress"),
    ("InverseArea", "InverseDistance", "InverseDistance"),
    ("Angle", "Time", "AngularVelocity"),
    ("Angle", "AngularVelocity", "Time"),
    ("Strain", "Distance", "InverseDistance"),
    ("MassPerDistance", "Density", "Area"),
    ("MassPerDistance", "Area", "Density"),
    ("Stress", "Strain", "Stress"),
    ("Stress", "ForcePerVolume", "Distance"),
    ("Stress", "Distance", "ForcePerVolume"),
    ("Stiffness", "Volume", "ForcePerDistancePowerFour"),
    ("Stiffness", "MassPerDistance", "Acceleration"),
    ("Stiffness", "Stress", "Distance"),
    ("Stiffness", "ForcePerVolume", "Area"),
    ("Stiffness", "Area", "ForcePerVolume"),
    ("Stiffness", "Distance", "Stress"),
    ("Stiffness", "Acceleration", "MassPerDistance"),
    ("Stiffness", "ForcePerDistancePowerFour", "Volume"),
    ("Force", "ForceDistance", "InverseDistance"),
    ("Force", "Mass", "Acceleration"),
    ("Force", "Volume", "ForcePerVolume"),
    ("Force", "Stress", "Area"),
    ("Force", "Stiffness", "Distance"),
    ("Force", "ForcePerVolume", "Volume"),
    ("Force", "Area", "Stress"),
    ("Force", "InverseDistance", "ForceDistance"),
    ("Force", "Distance", "Stiffness"),
    ("Force", "Acceleration", "Mass"),
    ("ForcePerVolume", "Density", "Acceleration"),
    ("ForcePerVolume", "Stress", "InverseDistance"),
    ("ForcePerVolume", "InverseDistance", "Stress"),
    ("ForcePerVolume", "Acceleration", "Density"),
    ("Area", "AreaOfMoment", "InverseArea"),
    ("Area", "Volume", "InverseDistance"),
    ("Area", "InverseArea", "AreaOfMoment"),
    ("Area", "InverseDistance", "Volume"),
    ("Area", "Distance", "Distance"),
    ("AngularVelocity", "AngularAcceleration", "Time"),
    ("AngularVelocity", "Time", "AngularAcceleration"),
    ("InverseDistance", "InverseArea", "Distance"),
    ("InverseDistance", "Distance", "InverseArea"),
    ("Distance", "Time", "Velocity"),
    ("Distance", "Force", "Compliance"),
    ("Distance", "Compliance", "Force"),
    ("Distance", "Area", "InverseDistance"),
    ("Distance", "InverseDistance", "Area"),
    ("Distance", "Velocity", "Time"),
    ("Velocity", "Time", "Acceleration"),
    ("Velocity", "AngularVelocity", "Distance"),
    ("Velocity", "Distance", "AngularVelocity"),
    ("Velocity", "Acceleration", "Time"),
    ("ForcePerDistancePowerFour", "ForcePerVolume", "InverseDistance"),
    ("ForcePerDistancePowerFour", "InverseDistance", "ForcePerVolume"),
]


def first_unit(name):
    enum = getattr(ms, name + "Unit")
    return next(v for v in vars(enum).values() if isinstance(v, enum) and int(v) == 0)


def make(name, value):
    return getattr(ms, name)(value, first_unit(name))


def in_first_unit(result, name):
    """The result's value in its class's first unit, or the plain number."""
    if name == "Float":
        assert type(result) is float
        return result
    assert type(result) is getattr(ms, name)
    return result.to(first_unit(name))


def size(name):
    return 1.0 if name == "Float" else FIRST_UNIT[name]


def test_rule_counts():
    assert len(PRODUCTS) == 47 and len(set((a, b) for a, b, _ in PRODUCTS)) == 47
    assert len(QUOTIENTS) == 82 and len(set((a, b) for a, b, _ in QUOTIENTS)) == 82


@pytest.mark.parametrize("left, right, result", PRODUCTS)
def test_product(left, right, result):
    a, b = make(left, 2.0), make(right, 3.0)
    product = a * b
    expected = 2.0 * size(left) * 3.0 * size(right) / size(result)
    assert in_first_unit(product, result) == pytest.approx(expected, rel=1e-12)
    # The table lists each pair once; the other order finds it too and gives
    # the same pair.
    swapped = b * a
    assert type(swapped) is type(product)
    assert swapped / product == 1.0


@pytest.mark.parametrize("left, right, result", QUOTIENTS)
def test_quotient(left, right, result):
    quotient = make(left, 2.0) / make(right, 3.0)
    expected = 2.0 * size(left) / (3.0 * size(right)) / size(result)
    assert in_first_unit(quotient, result) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("left, right", [
    ("Mass", "Mass"), ("Force", "Force"), ("Charge", "Charge"), ("Voltage", "Voltage"), ("Strain", "Strain"),
    ("Stiffness", "Compliance"), ("Density", "Force"), ("ForceVolume", "ForcePerVolume"),
    ("ForceDistance", "ForceDistance"), ("Mass", "Time"),
])
def test_product_without_rule(left, right):
    for a, b in ((left, right), (right, left)):
        with pytest.raises(ValueError, match=r"^Multiplication of given objects is not possible\.$"):
            make(a, 2.0) * make(b, 3.0)


@pytest.mark.parametrize("left, right", [
    ("Mass", "Force"), ("Charge", "Voltage"), ("Voltage", "Charge"), ("Compliance", "Force"),
    ("Density", "Mass"), ("Distance", "Mass"), ("Mass", "StressSquared"), ("ForceVolume", "Volume"),
])
def test_quotient_without_rule(left, right):
    with pytest.raises(ValueError, match=r"^Division of given objects is not possible\.$"):
        make(left, 2.0) / make(right, 3.0)
