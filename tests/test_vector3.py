import math
import os
import subprocess
import sys

import pytest

import mensorium
from mensorium import Distance, DistanceUnit, Vector3

M = DistanceUnit.m


def plain(x, y, z):
    return f"Vector3: [FloatQuantity({x}), FloatQuantity({y}), FloatQuantity({z})]"


def dist(x, y, z):
    return f"Vector3: [DistanceQuantity({x} mm), DistanceQuantity({y} mm), DistanceQuantity({z} mm)]"


def check_raises(exc, message, fn, *args, **kwargs):
    with pytest.raises(exc) as info:
        fn(*args, **kwargs)
    assert type(info.value) is exc
    assert str(info.value) == message
    return info.value


class Number:
    """Converts to a float only through __float__."""

    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


class Index:
    """Converts to an integer only through __index__."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.fixture
def np():
    return pytest.importorskip("numpy")


# ---- the class ---------------------------------------------------------------------


def test_class_shape():
    assert mensorium.__all__[0] == "Vector3"
    assert Vector3.__module__ == "builtins"
    assert Vector3.__text_signature__ == "(x, y, z, unit=None)"
    methods = [n for n in Vector3.__dict__ if not n.startswith("__")]
    assert methods == ["zero", "x", "y", "z", "to_list", "from_list", "from_array", "to_array", "norm",
                       "to_unit_vector", "dot_vec", "cross"]
    assert Vector3.from_list.__text_signature__ == "(lst, unit=None)"
    assert Vector3.to_array.__text_signature__ == "($self, unit=None)"
    v = Vector3(1, 2, 3)
    assert sys.getsizeof(v) == 96
    with pytest.raises(TypeError):
        hash(v)
    with pytest.raises(TypeError):
        type("Sub", (Vector3,), {})
    with pytest.raises(AttributeError):
        v.extra = 1


# ---- construction --------------------------------------------------------------------


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: Vector3(1, 2, 3), plain(1.0, 2.0, 3.0)),
        (lambda: Vector3(x=1, y=2, z=3, unit=None), plain(1.0, 2.0, 3.0)),
        (lambda: Vector3(True, Number(2.5), Index(3)), plain(1.0, 2.5, 3.0)),
        (lambda: Vector3(1, 2, 3, unit=M), dist(1000, 2000, 3000)),
        (lambda: Vector3(Number(1.0), 2, Index(3), DistanceUnit.km), dist(1000000, 2000000, 3000000)),
        (lambda: Vector3(Distance(1, M), Distance(2, M), Distance(3, DistanceUnit.mm)), dist(1000, 2000, 3)),
        (lambda: Vector3.zero(), plain(0.0, 0.0, 0.0)),
        (lambda: Vector3.x(), plain(1.0, 0.0, 0.0)),
        (lambda: Vector3.y(), plain(0.0, 1.0, 0.0)),
        (lambda: Vector3(7, 8, 9).z(), plain(0.0, 0.0, 1.0)),
        (lambda: Vector3.from_list([1, 2.5, Index(3)]), plain(1.0, 2.5, 3.0)),
        (lambda: Vector3.from_list(lst=[1, 2, 3], unit=M), dist(1000, 2000, 3000)),
        (lambda: Vector3.from_list([Distance(1, M), Distance(2, M), Distance(3, M)]), dist(1000, 2000, 3000)),
    ],
)
def test_construction(make, text):
    assert repr(make()) == text


@pytest.mark.parametrize(
    "make, exc, message",
    [
        (lambda: Vector3(), TypeError, "Vector3.__new__() missing 3 required positional arguments: 'x', 'y', and 'z'"),
        (lambda: Vector3(1, 2), TypeError, "Vector3.__new__() missing 1 required positional argument: 'z'"),
        (lambda: Vector3(1, 2, 3, M, 5), TypeError,
         "Vector3.__new__() takes from 3 to 4 positional arguments but 5 were given"),
        (lambda: Vector3(1, 2, 3, x=1), TypeError, "Vector3.__new__() got multiple values for argument 'x'"),
        (lambda: Vector3(1, 2, 3, units=M), TypeError, "Vector3.__new__() got an unexpected keyword argument 'units'"),
        (lambda: Vector3("a", 2, 3), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3(1, 2, None), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3(1.0, 2.0, Distance(1, M)), ValueError, "The passed values must be of the same quantity."),
        # With a unit the unit is read first, then x, y, z as plain numbers.
        (lambda: Vector3("a", 2, 3, unit=5), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3(1, 2, 3, unit=Distance(1, M)), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3("a", "b", 3, unit=M), ValueError, "x element is not a number"),
        (lambda: Vector3(1, Distance(1, M), 3, unit=M), ValueError, "y element is not a number"),
        (lambda: Vector3(1, 2, [3], unit=M), ValueError, "z element is not a number"),
        (lambda: Vector3.from_list([1, 2]), ValueError, "List must contain exactly 3 elements"),
        (lambda: Vector3.from_list([1, 2, 3, 4]), ValueError, "List must contain exactly 3 elements"),
        (lambda: Vector3.from_list((1, 2, 3)), TypeError, "argument 'lst': 'tuple' object cannot be converted to 'list'"),
        (lambda: Vector3.from_list([1, "a", 3], M), ValueError, "Element at index 1 is not a number"),
        (lambda: Vector3.from_list([1, 2, Distance(1, M)], M), ValueError, "Element at index 2 is not a number"),
        (lambda: Vector3.from_list([1, 2, "a"], unit="m"), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3.from_list([1, 2, Distance(1, M)]), ValueError, "The passed values must be of the same quantity."),
        (lambda: Vector3.from_list([1, 2, "a"]), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3.from_list(), TypeError, "Vector3.from_list() missing 1 required positional argument: 'lst'"),
    ],
)
def test_construction_errors(make, exc, message):
    check_raises(exc, message, make)


def test_conversion_errors_that_must_not_be_swallowed_pass_unchanged():
    class Interrupting:
        def __float__(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        Vector3(Interrupting(), 2, 3, unit=M)
    with pytest.raises(KeyboardInterrupt):
        Vector3.from_list([1, Interrupting(), 3], M)


# ---- conversion back and element access --------------------------------------------------


def test_to_list():
    assert Vector3(1, 2, 3).to_list() == [1.0, 2.0, 3.0]
    items = Vector3(1, 2, 3, M).to_list()
    assert [type(i) for i in items] == [Distance] * 3
    assert items == [Distance(1, M), Distance(2, M), Distance(3, M)]


@pytest.mark.parametrize(
    "key, value",
    [(0, 1.0), (2, 3.0), (True, 2.0), (Index(1), 2.0)],
)
def test_get_item(key, value):
    assert Vector3(1, 2, 3)[key] == value


@pytest.mark.parametrize(
    "key, exc, message",
    [
        (3, ValueError, "Index must be 0, 1 or 2"),
        (2**63, ValueError, "Index must be 0, 1 or 2"),
        (-1, OverflowError, "can't convert negative int to unsigned"),
        (2**64, OverflowError, "int too big to convert"),
        (1.0, TypeError, "argument 'index': 'float' object cannot be interpreted as an integer"),
        ("0", TypeError, "argument 'index': 'str' object cannot be interpreted as an integer"),
    ],
)
def test_get_item_errors(key, exc, message):
    check_raises(exc, message, lambda: Vector3(1, 2, 3)[key])


def test_set_item_stores_one_element_of_the_same_kind():
    v = Vector3(1, 2, 3)
    v[0] = 5
    v[Index(2)] = Number(7.5)
    assert repr(v) == plain(5.0, 2.0, 7.5)
    d = Vector3(1, 2, 3, M)
    d[1] = Distance(5, DistanceUnit.km)
    assert repr(d) == dist(1000, 5000000, 3000)


@pytest.mark.parametrize(
    "unit, key, value, exc, message",
    [
        (M, 0, 5.0, ValueError, "The passed values must be of the same quantity as the Vector3."),
        (None, 0, Distance(1, M), ValueError, "The passed values must be of the same quantity as the Vector3."),
        (None, 7, 5.0, ValueError, "Index must be 0, 1 or 2"),
        # The value is read and its kind checked before the index range.
        (None, 7, "a", ValueError, "Cannot interpret given value as Quantity"),
        (M, 7, 5.0, ValueError, "The passed values must be of the same quantity as the Vector3."),
        (None, -1, 5.0, OverflowError, "can't convert negative int to unsigned"),
        (None, "a", 5.0, TypeError, "argument 'index': 'str' object cannot be interpreted as an integer"),
    ],
)
def test_set_item_errors_leave_the_vector_unchanged(unit, key, value, exc, message):
    v = Vector3(1, 2, 3, unit)
    before = repr(v)

    def assign():
        v[key] = value

    check_raises(exc, message, assign)
    assert repr(v) == before


@pytest.mark.parametrize("key", [0, 99, "x"])
def test_delete_is_refused_before_the_index_is_looked_at(key):
    v = Vector3(1, 2, 3)

    def delete():
        del v[key]

    check_raises(NotImplementedError, "can't delete item", delete)


def test_iteration_yields_x_y_z_and_stops():
    v = Vector3(1, 2, 3, M)
    x, y, z = v
    assert (x, y, z) == (Distance(1, M), Distance(2, M), Distance(3, M))
    assert list(Vector3(1, 2, 3)) == [1.0, 2.0, 3.0]
    assert 2.0 in Vector3(1, 2, 3) and 4.0 not in Vector3(1, 2, 3)
    # Elements are read as the iteration reaches them.
    w = Vector3(1, 2, 3)
    it = iter(w)
    assert next(it) == 1.0
    w[1] = 20.0
    assert list(it) == [20.0, 3.0]
    assert list(it) == []


# ---- text ------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "v, text",
    [
        (Vector3(1e16, 1e-5, 0.0001), plain("1e16", "1e-5", "0.0001")),
        (Vector3(1.5e16, -2.5e-7, 1e15), plain("1.5e16", "-2.5e-7", "1000000000000000.0")),
        (Vector3(9999999999999998.0, 0.1, 123.456), plain("9999999999999998.0", "0.1", "123.456")),
        (Vector3(-0.0, 0.0, 9.9e-5), plain("-0.0", "0.0", "9.9e-5")),
        (Vector3(math.nan, math.inf, -math.inf), plain("NaN", "inf", "-inf")),
        (Vector3(1e300, 5e-324, -1e-300), plain("1e300", "5e-324", "-1e-300")),
        (Vector3(1, 2.5, 0, unit=M), dist(1000, 2500, 0)),
    ],
)
def test_text(v, text):
    assert repr(v) == text
    assert str(v) == text


# ---- equality ----------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "a, b, equal",
    [
        (Vector3(1, 2, 3), Vector3(1.0, 2.0, 3.0), True),
        (Vector3(0, 0, 0), Vector3(-0.0, 0, 0), True),
        (Vector3(1, 2, 3), Vector3(1 + 1e-15, 2, 3), False),
        (Vector3(1, 2, 3), Vector3(1, 2, 3, M), False),
        (Vector3(1, 2, 3, M), Vector3(1000, 2000, 3000, DistanceUnit.mm), True),
        (Vector3(1, 2, 3, M), Vector3(1, 2, 3 + 1e-12, M), True),
        (Vector3(1, 2, 3, M), Vector3(1, 2, 3 + 1e-6, M), False),
        (Vector3(0, 1, 1, M), Vector3(1e-30, 1, 1, M), False),
        (Vector3.x(), [1, 0, 0], False),
        (Vector3.x(), 1, False),
    ],
)
def test_equality(a, b, equal):
    assert (a == b) is equal
    assert (a != b) is (not equal)


def test_nan_is_unequal_to_itself_and_vectors_are_not_ordered():
    v = Vector3(math.nan, 0, 0)
    assert v != v
    with pytest.raises(TypeError):
        Vector3.x() < Vector3.y()


# ---- algebra -------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "compute, text",
    [
        (lambda: Vector3(1, 2, 3) + Vector3(4, 5, 6), plain(5.0, 7.0, 9.0)),
        (lambda: Vector3(1, 2, 3) - Vector3(1, 2, 3), plain(0.0, 0.0, 0.0)),
        (lambda: Vector3(1, 2, 3, DistanceUnit.km) + Vector3(500, 0, 0, M), dist(1500000, 2000000, 3000000)),
        (lambda: Vector3(3, 2, 1, M) - Vector3(1, 2, 3, M), dist(2000, 0, -2000)),
        (lambda: Vector3(1, 2, 3) * 2, plain(2.0, 4.0, 6.0)),
        (lambda: Vector3(1, 2, 3, M) * Number(2.0), dist(2000, 4000, 6000)),
        (lambda: Vector3(1, 2, 3, M) / 4, dist(250, 500, 750)),
        (lambda: Vector3(1, 2, 3, M) / Distance(2, M), plain(0.5, 1.0, 1.5)),
        (lambda: Vector3(1, 0, -1) / 0.0, plain("inf", "NaN", "-inf")),
        (lambda: Vector3.zero().to_unit_vector(), plain("NaN", "NaN", "NaN")),
        (lambda: Vector3.x().cross(Vector3.y()), plain(0.0, 0.0, 1.0)),
        (lambda: Vector3.y().cross(other=Vector3.x()), plain(0.0, 0.0, -1.0)),
        (lambda: Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), plain(-3.0, 6.0, -3.0)),
        (lambda: Vector3(1, 0, 0, M).cross(Vector3(0, 2, 0)), dist(0, 0, 2000)),
    ],
)
def test_vector_results(compute, text):
    assert repr(compute()) == text


@pytest.mark.parametrize(
    "compute, value",
    [
        (lambda: Vector3(3, 4, 0).norm(), 5.0),
        (lambda: Vector3(3, 4, 0, M).norm(), Distance(5, M)),
        (lambda: Vector3(3, 4, 12, DistanceUnit.km).norm(), Distance(13, DistanceUnit.km)),
        (lambda: Vector3(1, 0, 0).dot_vec(Vector3(0, 1, 0)), 0.0),
        (lambda: Vector3(1, 2, 3).dot_vec(other=Vector3(4, 5, 6)), 32.0),
        (lambda: Vector3(1, 2, 3, M).dot_vec(Vector3(1, 1, 1)), Distance(6, M)),
    ],
)
def test_single_results(compute, value):
    result = compute()
    assert type(result) is type(value)
    assert result == value


def test_unit_vector_of_a_distance_vector_is_plain():
    u = Vector3(3, 4, 0, M).to_unit_vector().to_list()
    assert all(type(e) is float for e in u)
    assert u == pytest.approx([0.6, 0.8, 0.0], rel=1e-15)


def test_operands_are_unchanged_and_results_are_new():
    v, w = Vector3(1, 2, 3), Vector3(4, 5, 6)
    u = v
    v += w
    assert v is not u and repr(u) == plain(1.0, 2.0, 3.0) and repr(w) == plain(4.0, 5.0, 6.0)
    assert v + v == Vector3(10, 14, 18)
    assert v.cross(v) == Vector3.zero()


@pytest.mark.parametrize(
    "compute, exc, message",
    [
        (lambda: Vector3(1, 2, 3) + Vector3(1, 2, 3, M), ValueError, "The passed values must be of the same quantity."),
        (lambda: Vector3(1, 2, 3, M) - Vector3(1, 2, 3), ValueError, "The passed values must be of the same quantity."),
        (lambda: Vector3(1, 2, 3) * "a", ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3(1, 2, 3) * Vector3(1, 2, 3), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3(1, 2, 3) / None, ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Vector3(1, 2, 3) / Distance(1, M), ValueError, "Cannot divide given Quantities."),
        (lambda: Vector3(1, 2, 3).dot_vec([1, 2, 3]), TypeError,
         "argument 'other': 'list' object cannot be converted to 'Vector3'"),
        (lambda: Vector3(1, 2, 3).cross(Distance(1, M)), TypeError,
         "argument 'other': 'Distance' object cannot be converted to 'Vector3'"),
        (lambda: Vector3(1, 2, 3).cross(), TypeError, "Vector3.cross() missing 1 required positional argument: 'other'"),
    ],
)
def test_algebra_errors(compute, exc, message):
    check_raises(exc, message, compute)


@pytest.mark.parametrize(
    "compute",
    [
        lambda: Vector3(1, 2, 3) + 1,
        lambda: 1 + Vector3(1, 2, 3),
        lambda: 2 * Vector3(1, 2, 3),
        lambda: 2 / Vector3(1, 2, 3),
        lambda: Vector3(1, 2, 3) - [1, 2, 3],
    ],
)
def test_operators_without_a_vector_on_the_left_are_type_errors(compute):
    with pytest.raises(TypeError):
        compute()


# Products and roots that need the other quantity classes.


def test_products_with_other_classes():
    d = Vector3(1, 2, 3, M)
    force = mensorium.Force(2, mensorium.ForceUnit.N)
    assert [type(e) for e in d * force] == [mensorium.ForceDistance] * 3
    assert (d * force)[2] == mensorium.ForceDistance(6, mensorium.ForceDistanceUnit.Nm)
    assert [type(e) for e in d / mensorium.Time(2, mensorium.TimeUnit.s)] == [mensorium.Velocity] * 3
    assert d * Distance(1, M) == Vector3(1, 2, 3, mensorium.AreaUnit.msq)
    f = Vector3(1, 1, 1, mensorium.ForceUnit.N)
    assert d.dot_vec(f) == mensorium.ForceDistance(6, mensorium.ForceDistanceUnit.Nm)
    assert type(d.cross(f)[0]) is mensorium.ForceDistance
    assert Vector3(3, 4, 0, mensorium.AreaUnit.msq).norm() == mensorium.Area(5, mensorium.AreaUnit.msq)


@pytest.mark.parametrize(
    "compute, message",
    [
        (lambda: Vector3(1, 2, 3, M) * mensorium.Mass(1, mensorium.MassUnit.kg), "Cannot multiply given Quantities."),
        (lambda: Vector3(1, 1, 1, mensorium.VelocityUnit.m_s).norm(), "Failed to compute norm"),
        (lambda: Vector3(1, 1, 1, mensorium.ForceUnit.N).norm(), "Failed to compute norm"),
        (lambda: Vector3(1, 1, 1, mensorium.ForceUnit.N).to_unit_vector(), "Failed to compute norm"),
        (lambda: Vector3(1, 2, 3, M).dot_vec(Vector3(1, 1, 1, mensorium.MassUnit.kg)), "Failed to compute dot_vec"),
        (lambda: Vector3(1, 2, 3, M).cross(Vector3(1, 1, 1, mensorium.MassUnit.kg)), "Failed to compute cross"),
    ],
)
def test_algebra_errors_with_other_classes(compute, message):
    check_raises(ValueError, message, compute)


# ---- borrows and re-entrancy -----------------------------------------------------------------------


def test_index_hook_that_reads_the_vector_during_assignment():
    v = Vector3(1, 2, 3)
    seen = []

    class ReadingIndex:
        def __index__(self):
            try:
                repr(v)
            except RuntimeError as e:
                seen.append(str(e))
            return 0

    v[ReadingIndex()] = 5.0
    assert seen == ["Already mutably borrowed"]

    class PassingIndex:
        def __index__(self):
            v.to_list()
            return 0

    check_raises(RuntimeError, "Already mutably borrowed", v.__setitem__, PassingIndex(), 1.0)
    assert repr(v) == plain(5.0, 2.0, 3.0)


def test_value_hooks_that_modify_the_vector_meet_its_borrow():
    v = Vector3(1, 2, 3)
    seen = []

    class Modifying:
        def __float__(self):
            try:
                v[0] = 100.0
            except RuntimeError as e:
                seen.append(str(e))
            return 2.0

    v[1] = Modifying()  # held exclusively while the value is read
    assert v * Modifying() == Vector3(2, 4, 6)  # held shared while the operand is read
    assert seen == ["Already borrowed", "Already borrowed"]
    v[0] = 9.0  # free again afterwards
    assert repr(v) == plain(9.0, 2.0, 3.0)


def test_vector_being_assigned_cannot_be_copied_as_an_argument():
    w = Vector3(1, 2, 3)
    seen = []

    class Using:
        def __float__(self):
            for use in (lambda: Vector3.x().dot_vec(w), lambda: Vector3.x().cross(other=w)):
                try:
                    use()
                except RuntimeError as e:
                    seen.append(str(e))
            return 1.0

    w[0] = Using()
    assert seen == ["Already mutably borrowed"] * 2
    assert Vector3.x().dot_vec(w) == 1.0


@pytest.mark.parametrize("unit", [None, M])
@pytest.mark.parametrize("change", [list.clear, list.pop, lambda lst: lst.append(4)])
def test_list_changed_while_it_is_read(unit, change):
    lst = []

    class Changing:
        def __float__(self):
            change(lst)
            return 1.0

    lst.extend([Changing(), 2, 3])
    check_raises(ValueError, "List must contain exactly 3 elements", Vector3.from_list, lst, unit)


def test_list_item_replaced_while_it_is_read():
    lst = []

    class Replacing:
        def __float__(self):
            lst[1] = 20.0
            return 1.0

    lst.extend([Replacing(), "gone", 3])
    assert repr(Vector3.from_list(lst)) == plain(1.0, 20.0, 3.0)


# ---- NumPy --------------------------------------------------------------------------------------------


def test_from_array_reads_float64_arrays(np):
    assert repr(Vector3.from_array(np.arange(3.0))) == plain(0.0, 1.0, 2.0)
    assert repr(Vector3.from_array(array=np.array([1.0, 2.0, 3.0]), unit=M)) == dist(1000, 2000, 3000)
    readonly = np.array([1.0, 2.0, 3.0])
    readonly.flags.writeable = False
    assert repr(Vector3.from_array(readonly)) == plain(1.0, 2.0, 3.0)
    unaligned = np.zeros(32, dtype=np.uint8)[1:25].view(np.float64)
    unaligned[:] = [4.0, 5.0, 6.0]
    assert not unaligned.flags.aligned
    assert repr(Vector3.from_array(unaligned)) == plain(4.0, 5.0, 6.0)

    class Sub(np.ndarray):
        pass

    assert repr(Vector3.from_array(np.arange(3.0).view(Sub))) == plain(0.0, 1.0, 2.0)


@pytest.mark.parametrize(
    "make, unit, exc, message",
    [
        (lambda np: np.arange(6.0)[::2], None, ValueError, "Failed to convert array to vector"),
        (lambda np: np.arange(3.0)[::-1], None, ValueError, "Failed to convert array to vector"),
        (lambda np: np.arange(4.0), None, ValueError, "Array must contain exactly 3 elements"),
        (lambda np: np.arange(0.0), None, ValueError, "Array must contain exactly 3 elements"),
        # The array checks come before the unit.
        (lambda np: np.arange(6.0)[::2], 5, ValueError, "Failed to convert array to vector"),
        (lambda np: np.arange(4.0), 5, ValueError, "Array must contain exactly 3 elements"),
        (lambda np: np.arange(3.0), 5, ValueError, "Cannot interpret given value as Quantity"),
        (lambda np: np.arange(3), None, TypeError,
         "argument 'array': 'ndarray' object cannot be converted to '1-dimensional float64 ndarray'"),
        (lambda np: np.arange(3.0, dtype=np.float32), None, TypeError,
         "argument 'array': 'ndarray' object cannot be converted to '1-dimensional float64 ndarray'"),
        (lambda np: np.arange(3.0).astype(">f8" if sys.byteorder == "little" else "<f8"), None, TypeError,
         "argument 'array': 'ndarray' object cannot be converted to '1-dimensional float64 ndarray'"),
        (lambda np: np.zeros((1, 3)), None, TypeError,
         "argument 'array': 'ndarray' object cannot be converted to '1-dimensional float64 ndarray'"),
        (lambda np: [1.0, 2.0, 3.0], None, TypeError,
         "argument 'array': 'list' object cannot be converted to '1-dimensional float64 ndarray'"),
    ],
)
def test_from_array_errors(np, make, unit, exc, message):
    check_raises(exc, message, Vector3.from_array, make(np), unit)


def test_to_array_hands_over_its_own_buffer(np):
    v = Vector3(1, 2, 3)
    a = v.to_array()
    assert a.dtype == np.float64 and a.shape == (3,)
    assert a.flags.c_contiguous and a.flags.writeable and a.flags.aligned and not a.flags.owndata
    owner = a.base
    assert owner is not None and not isinstance(owner, (np.ndarray, Vector3))
    assert not np.shares_memory(a, v.to_array())
    a[0] = 10.0
    v[1] = 20.0
    assert a.tolist() == [10.0, 2.0, 3.0] and v.to_list() == [1.0, 20.0, 3.0]
    del v, owner
    assert a.tolist() == [10.0, 2.0, 3.0]
    assert Vector3.from_array(a) == Vector3(10, 2, 3)


@pytest.mark.parametrize(
    "v, unit, values",
    [
        (Vector3(1, 2, 3), None, [1.0, 2.0, 3.0]),
        (Vector3(1, 2, 3, M), DistanceUnit.mm, [1000.0, 2000.0, 3000.0]),
        (Vector3(1, 2, 3, DistanceUnit.km), M, [1000.0, 2000.0, 3000.0]),
    ],
)
def test_to_array_values(np, v, unit, values):
    assert v.to_array(unit).tolist() == values


@pytest.mark.parametrize(
    "v, unit, message",
    [
        (Vector3(1, 2, 3, M), None, "Cannot use given pair of quantity and unit."),
        (Vector3(1, 2, 3), M, "Cannot use given pair of quantity and unit."),
        (Vector3(1, 2, 3), "m", "Cannot interpret given value as Quantity"),
    ],
)
def test_to_array_errors(np, v, unit, message):
    check_raises(ValueError, message, v.to_array, unit)


def run_python(code):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_numpy_is_loaded_only_by_the_first_array_conversion():
    out = run_python(
        "import sys, mensorium\n"
        "v = mensorium.Vector3(1, 2, 3) * 2\n"
        "v.to_list(); repr(v); v.norm()\n"
        "print('numpy' in sys.modules)\n"
    )
    assert out.split() == ["False"]


def test_array_conversions_without_numpy_raise_import_error():
    out = run_python(
        "import sys\n"
        "sys.modules['numpy'] = None\n"
        "import mensorium\n"
        "v = mensorium.Vector3(1, 2, 3)\n"
        "assert list(v + v) == [2.0, 4.0, 6.0]\n"
        "for call in (v.to_array, lambda: mensorium.Vector3.from_array([1.0, 2.0, 3.0])):\n"
        "    try:\n"
        "        call()\n"
        "    except ImportError as e:\n"
        "        print(type(e).__name__, isinstance(e.__cause__, ImportError))\n"
    )
    assert out.splitlines() == ["ImportError True"] * 2
