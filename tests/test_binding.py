"""Machinery every class shares: argument binding of calls that leave optional
parameters out, and the reuse of released objects for new ones."""
import gc
import sys

import pytest

from mensorium import (Area, Distance, DistanceUnit, Matrix3, Time, TimeUnit, Vector3, Velocity, VelocityUnit,
                       Voltage, VoltageUnit)

M = DistanceUnit.m
ROWS = [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]]


def outcome(call):
    """What a call gives: the text of its result, or its exception's type and text."""
    try:
        r = call()
    except Exception as e:  # noqa: BLE001
        return type(e), str(e)
    return type(r), r.tolist() if hasattr(r, "tolist") else repr(r)


# ---- optional parameters ------------------------------------------------------------------------

# Each row: calls that must give the same outcome, the first leaving trailing
# optional parameters out.
@pytest.mark.parametrize("calls", [
    [lambda: Vector3(1.0, 2.0, 3.0), lambda: Vector3(1.0, 2.0, 3.0, None), lambda: Vector3(1.0, 2.0, z=3.0),
     lambda: Vector3.__new__(Vector3, 1.0, 2.0, 3.0), lambda: Vector3.__new__(Vector3, 1.0, 2.0, 3.0, unit=None)],
    [lambda: Vector3(Distance(1, M), Distance(2, M), Distance(3, M)),
     lambda: Vector3(Distance(1, M), Distance(2, M), Distance(3, M), None)],
    [lambda: Vector3(1.0, 2.0, "x"), lambda: Vector3(1.0, 2.0, "x", None),
     lambda: Vector3.__new__(Vector3, 1.0, 2.0, "x")],
    [lambda: Vector3.from_list([1.0, 2.0, 3.0]), lambda: Vector3.from_list([1.0, 2.0, 3.0], None),
     lambda: Vector3.from_list(lst=[1.0, 2.0, 3.0])],
    [lambda: Vector3(1.0, 2.0, 3.0).to_array(), lambda: Vector3(1.0, 2.0, 3.0).to_array(None),
     lambda: Vector3(1.0, 2.0, 3.0).to_array(unit=None)],
    [lambda: Vector3(1.0, 2.0, 3.0, M).to_array(), lambda: Vector3(1.0, 2.0, 3.0, M).to_array(None)],
    [lambda: Matrix3(), lambda: Matrix3(None), lambda: Matrix3(None, None), lambda: Matrix3.__new__(Matrix3)],
    [lambda: Matrix3(ROWS), lambda: Matrix3(ROWS, None), lambda: Matrix3(data=ROWS),
     lambda: Matrix3.__new__(Matrix3, ROWS)],
    [lambda: Matrix3(ROWS).to_array(), lambda: Matrix3(ROWS).to_array(None)],
])
def test_optional_parameters_left_out_bind_as_absent(calls):
    expected = outcome(calls[0])
    for call in calls[1:]:
        assert outcome(call) == expected


@pytest.mark.parametrize("cls, shape", [(Vector3, (3,)), (Matrix3, (3, 3))])
def test_from_array_without_unit(cls, shape):
    np = pytest.importorskip("numpy")
    a = np.arange(float(np.prod(shape))).reshape(shape)
    expected = outcome(lambda: cls.from_array(a))
    assert outcome(lambda: cls.from_array(a, None)) == outcome(lambda: cls.from_array(array=a)) == expected


@pytest.mark.parametrize("call, message", [
    (lambda: Vector3(1.0, 2.0), "Vector3.__new__() missing 1 required positional argument: 'z'"),
    (lambda: Vector3.__new__(Vector3, 1.0, 2.0), "Vector3.__new__() missing 1 required positional argument: 'z'"),
    (lambda: Vector3.__new__(Vector3, 1.0, 2.0, 3.0, None, 5),
     "Vector3.__new__() takes from 3 to 4 positional arguments but 5 were given"),
    (lambda: Vector3.__new__(Vector3, 1.0, 2.0, unit=None),
     "Vector3.__new__() missing 1 required positional argument: 'z'"),
    (lambda: Matrix3.__new__(Matrix3, ROWS, None, 1),
     "Matrix3.__new__() takes from 0 to 2 positional arguments but 3 were given"),
    (lambda: Vector3.from_array(), "Vector3.from_array() missing 1 required positional argument: 'array'"),
    (lambda: Vector3(1.0, 2.0, 3.0).to_array(None, None),
     "Vector3.to_array() takes from 0 to 1 positional arguments but 2 were given"),
    (lambda: Distance.__new__(Distance, 1.0), "Distance.__new__() missing 1 required positional argument: 'unit'"),
])
def test_binding_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert type(info.value) is TypeError and str(info.value) == message


# ---- reuse of released objects --------------------------------------------------------------------

def refcounts(*objects):
    gc.collect()
    return [sys.getrefcount(o) for o in objects]


def test_released_quantities_become_objects_of_any_class():
    d = Distance(2.0, M)
    t = Time(4.0, TimeUnit.s)
    volts = [Voltage(float(i), VoltageUnit.V).to(VoltageUnit.V) for i in range(1000)]
    classes = (Distance, Area, Time, Velocity, Voltage)
    before = refcounts(*classes)
    # More objects than are ever kept for reuse, released and made again
    # as objects of other classes, several times over.
    for _ in range(3):
        areas = [d * d for _ in range(1000)]
        assert refcounts(*classes) == [before[0], before[1] + 1000, before[2], before[3], before[4]]
        del areas
        assert refcounts(*classes) == before
        made = [d / t if i % 2 else Voltage(float(i), VoltageUnit.V) for i in range(1000)]
        assert refcounts(*classes) == [before[0], before[1], before[2], before[3] + 500, before[4] + 500]
        for i, r in enumerate(made):
            if i % 2:
                assert type(r) is Velocity and r.to(VelocityUnit.m_s) == 0.5
            else:
                assert type(r) is Voltage and r.to(VoltageUnit.V) == volts[i]
        # Reused objects are not borrowed: every operation can borrow them.
        assert made[1] + made[3] == Velocity(1.0, VelocityUnit.m_s) and repr(-made[1]) == repr(-(d / t))
        del made, r
        assert refcounts(*classes) == before
    assert repr(d) == "2000 mm" and repr(t) == "4 s"


def test_released_vectors_are_reused_with_their_new_values():
    a = Vector3(1.0, 2.0, 3.0, M)
    before = refcounts(Vector3)
    vectors = [a * float(i) for i in range(500)]
    assert refcounts(Vector3) == [before[0] + 500]
    del vectors
    assert refcounts(Vector3) == before
    vectors = [Vector3(float(i), 0.0, -1.0) for i in range(500)]
    assert all(v.to_list() == [float(i), 0.0, -1.0] for i, v in enumerate(vectors))
    vectors[7][0] = 2.5  # a reused vector can be borrowed exclusively
    assert vectors[7].to_list() == [2.5, 0.0, -1.0]
    del vectors
    assert refcounts(Vector3) == before


def test_released_array_buffers_are_reused_only_once_their_arrays_are_gone():
    pytest.importorskip("numpy")
    v = Vector3(1.0, 2.0, 3.0)
    kept = v.to_array()
    owner_type = type(kept.base)
    view = v.to_array()[1:]  # keeps its array, and so its buffer, alive
    before = refcounts(owner_type)
    for i in range(3):
        arrays = [(v * float(k)).to_array() for k in range(300)]
        assert refcounts(owner_type) == [before[0] + 300]
        assert all(a.tolist() == [k, 2.0 * k, 3.0 * k] for k, a in enumerate(arrays))
        del arrays
        assert refcounts(owner_type) == before
        matrices = [Matrix3([[float(k)] * 3] * 3).to_array() for k in range(300)]
        assert all(m.tolist() == [[float(k)] * 3] * 3 for k, m in enumerate(matrices))
        del matrices
    assert kept.tolist() == [1.0, 2.0, 3.0] and view.tolist() == [2.0, 3.0]
