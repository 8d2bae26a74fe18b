import os
import subprocess
import sys

import pytest

import mensorium
from mensorium import Distance, DistanceUnit, Matrix3, Vector3

M = DistanceUnit.m
ROWS = [[1, 2, 3], [4, 5, 6], [7, 8, 9]]


def check_raises(exc, message, fn, *args, **kwargs):
    with pytest.raises(exc) as info:
        fn(*args, **kwargs)
    assert type(info.value) is exc
    assert str(info.value) == message
    return info.value


def values(m):
    """The elements of a matrix row by row, as Python objects."""
    return [[m[i, j] for j in range(3)] for i in range(3)]


class Number:
    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.fixture
def np():
    return pytest.importorskip("numpy")


# ---- the class ---------------------------------------------------------------------


def test_class_shape():
    assert mensorium.__all__[:2] == ["Vector3", "Matrix3"]
    assert Matrix3.__text_signature__ == "(data=None, unit=None)"
    methods = [n for n in Matrix3.__dict__ if not n.startswith("__")]
    assert methods == ["zero", "identity", "from_list", "to_list", "from_array", "to_array", "from_rows",
                       "from_columns", "transpose", "get_column", "set_column", "get_row", "set_row"]
    assert Matrix3.set_row.__text_signature__ == "($self, index, value)"
    m = Matrix3()
    assert sys.getsizeof(m) == 240
    with pytest.raises(TypeError):
        hash(m)
    with pytest.raises(TypeError):
        type("Sub", (Matrix3,), {})


def test_iteration_and_len_are_type_errors():
    m = Matrix3.identity()
    check_raises(TypeError, "argument 'indices': 'int' object cannot be converted to 'tuple'", list, m)
    with pytest.raises(TypeError):
        for _ in m:
            pass
    with pytest.raises(TypeError):
        len(m)


# ---- construction --------------------------------------------------------------------


PLAIN = [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]]
ZEROS = [[0.0] * 3 for _ in range(3)]


@pytest.mark.parametrize(
    "make, expected",
    [
        (lambda: Matrix3(), ZEROS),
        (lambda: Matrix3(None, M), ZEROS),
        (lambda: Matrix3(None, 5), ZEROS),
        (lambda: Matrix3.zero(), ZEROS),
        (lambda: Matrix3.identity(), [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]),
        (lambda: Matrix3(ROWS), PLAIN),
        (lambda: Matrix3(data=[[True, 2.0, Index(3)], [4, Number(5.0), 6], [7, 8, 9]]), PLAIN),
        (lambda: Matrix3.from_list(ROWS), PLAIN),
        (lambda: Matrix3.from_list(lst=ROWS, unit=None), PLAIN),
        (lambda: Matrix3(ROWS, M), [[Distance(v, M) for v in row] for row in ROWS]),
        (lambda: Matrix3.from_list(ROWS, DistanceUnit.km), [[Distance(v, DistanceUnit.km) for v in row] for row in ROWS]),
        (lambda: Matrix3.from_rows([Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)]), PLAIN),
        (lambda: Matrix3.from_columns(columns=[Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9)]), PLAIN),
        (lambda: Matrix3.from_rows([Vector3(1, 2, 3, M), Vector3(4, 5, 6, M), Vector3(7, 8, 9, M)]),
         [[Distance(v, M) for v in row] for row in ROWS]),
    ],
)
def test_construction(make, expected):
    m = make()
    got = values(m)
    assert got == expected
    assert [[type(e) for e in row] for row in got] == [[type(e) for e in row] for row in expected]


@pytest.mark.parametrize(
    "make, exc, message",
    [
        (lambda: Matrix3((1, 2, 3)), ValueError, "Only a List of lists or a numpy array may be passed as first argument"),
        (lambda: Matrix3(Vector3.x()), ValueError, "Only a List of lists or a numpy array may be passed as first argument"),
        (lambda: Matrix3(ROWS, M, 1), TypeError, "Matrix3.__new__() takes from 0 to 2 positional arguments but 3 were given"),
        (lambda: Matrix3(ROWS[:2]), ValueError, "List must contain exactly 3 elements"),
        (lambda: Matrix3([[1, 2, 3], [4, 5], [7, 8, 9]]), ValueError, "Each sub list must contain exactly 3 elements"),
        (lambda: Matrix3([[1, 2, 3], 5, [7, 8, 9]]), TypeError, "'int' object cannot be converted to 'list'"),
        (lambda: Matrix3([[1, 2, 3], (4, 5, 6), [7]]), TypeError, "'tuple' object cannot be converted to 'list'"),
        (lambda: Matrix3([[1, 2, 3], [4, "x", 6], [7, 8, 9]]), ValueError,
         "Element at row 1 column 1 is not convertible to float"),
        (lambda: Matrix3([[1, 2, 3], [4, 5, 6], [7, 8, Distance(1, M)]]), ValueError,
         "Element at row 2 column 2 is not convertible to float"),
        (lambda: Matrix3([[Distance(1, M), 2, 3], [4, 5, 6], [7, 8, 9]], M), ValueError,
         "Element at row 0 column 0 is not convertible to float"),
        # Rows are checked before the unit, the unit before the items.
        (lambda: Matrix3([[1, 2, 3], [4, 5], [7, 8, 9]], 5), ValueError, "Each sub list must contain exactly 3 elements"),
        (lambda: Matrix3([[1, 2, 3], [4, 5, 6], [7, 8, "x"]], 5), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Matrix3.from_list((1, 2, 3)), TypeError, "argument 'lst': 'tuple' object cannot be converted to 'list'"),
        (lambda: Matrix3.from_list(ROWS, "m"), ValueError, "Cannot interpret given value as Quantity"),
        (lambda: Matrix3.from_rows([Vector3.x(), Vector3.y()]), ValueError, "List must contain exactly 3 elements"),
        (lambda: Matrix3.from_rows([Vector3.x(), Vector3.y(), Vector3(1, 2, 3, M)]), ValueError,
         "All vectors must have the same Quantity."),
        (lambda: Matrix3.from_rows([Vector3.x(), [0, 1, 0], Vector3.z()]), ValueError, "Element at index 1 is not a Vector3"),
        (lambda: Matrix3.from_columns([Vector3.x(), Vector3.y(), "z"]), ValueError, "Element at index 2 is not a Vector3"),
        (lambda: Matrix3.from_rows((Vector3.x(), Vector3.y(), Vector3.z())), TypeError,
         "argument 'rows': 'tuple' object cannot be converted to 'list'"),
        (lambda: Matrix3.from_columns(None), TypeError, "argument 'columns': 'NoneType' object cannot be converted to 'list'"),
    ],
)
def test_construction_errors(make, exc, message):
    check_raises(exc, message, make)


# ---- conversion back ------------------------------------------------------------------


def test_to_list():
    assert Matrix3(ROWS).to_list() == PLAIN
    d = Matrix3(ROWS, M)
    assert d.to_list() == [[Distance(v, M) for v in row] for row in ROWS]
    in_mm = d.to_list(DistanceUnit.mm)
    assert in_mm == [[1000.0 * v for v in row] for row in ROWS]
    assert all(type(v) is float for row in in_mm for v in row)
    assert Matrix3(ROWS).to_list(unit=None) == PLAIN


@pytest.mark.parametrize(
    "m, unit, message",
    [
        (Matrix3(ROWS), M, "Cannot use given pair of quantity and unit."),
        (Matrix3(ROWS, M), 5, "Cannot interpret given value as Quantity"),
    ],
)
def test_to_list_errors(m, unit, message):
    check_raises(ValueError, message, m.to_list, unit)


# ---- element access --------------------------------------------------------------------


@pytest.mark.parametrize(
    "key, value",
    [((1, 1), 1.0), ((1, 2), 0.0), ((True, False), 0.0), ((Index(2), 2), 1.0)],
)
def test_get_item(key, value):
    assert Matrix3.identity()[key] == value


@pytest.mark.parametrize(
    "key, exc, message",
    [
        ((3, 0), ValueError, "Index must be 0, 1 or 2"),
        ((0, 3), ValueError, "Index must be 0, 1 or 2"),
        ((-1, 0), OverflowError, "can't convert negative int to unsigned"),
        (1, TypeError, "argument 'indices': 'int' object cannot be converted to 'tuple'"),
        ([0, 1], TypeError, "argument 'indices': 'list' object cannot be converted to 'tuple'"),
        ((0, 1, 2), TypeError, "argument 'indices': expected tuple of length 2, but got tuple of length 3"),
        ((0,), TypeError, "argument 'indices': expected tuple of length 2, but got tuple of length 1"),
        ((0, 1.0), TypeError, "argument 'indices': 'float' object cannot be interpreted as an integer"),
    ],
)
def test_get_item_errors(key, exc, message):
    check_raises(exc, message, lambda: Matrix3.identity()[key])


def test_set_item():
    m = Matrix3.zero()
    m[0, 0] = 5
    m[Index(2), 1] = Number(7.5)
    assert values(m) == [[5.0, 0.0, 0.0], [0.0, 0.0, 0.0], [0.0, 7.5, 0.0]]
    d = Matrix3(ROWS, M)
    d[1, 2] = Distance(2, DistanceUnit.km)
    assert d[1, 2] == Distance(2000, M)


@pytest.mark.parametrize(
    "unit, key, value, exc, message",
    [
        (M, (0, 0), 5.0, ValueError, "The passed values must be of the same quantity as the Matrix3."),
        (None, (0, 0), Distance(1, M), ValueError, "The passed values must be of the same quantity as the Matrix3."),
        (None, (5, 0), 5.0, ValueError, "Index must be 0, 1 or 2"),
        (None, (5, 0), "a", ValueError, "Cannot interpret given value as Quantity"),
        (M, (0, 5), 5.0, ValueError, "The passed values must be of the same quantity as the Matrix3."),
        (None, (0, -1), 5.0, OverflowError, "can't convert negative int to unsigned"),
        (None, 0, 5.0, TypeError, "argument 'indices': 'int' object cannot be converted to 'tuple'"),
    ],
)
def test_set_item_errors_leave_the_matrix_unchanged(unit, key, value, exc, message):
    m = Matrix3(ROWS, unit)
    before = repr(m)

    def assign():
        m[key] = value

    check_raises(exc, message, assign)
    assert repr(m) == before


@pytest.mark.parametrize("key", [(0, 0), (9, 9), "x"])
def test_delete_is_refused(key):
    m = Matrix3()

    def delete():
        del m[key]

    check_raises(NotImplementedError, "can't delete item", delete)


def test_rows_columns_and_transpose():
    m = Matrix3(ROWS)
    assert m.get_row(1) == Vector3(4, 5, 6)
    assert m.get_column(index=1) == Vector3(2, 5, 8)
    assert m.transpose() == Matrix3([[1, 4, 7], [2, 5, 8], [3, 6, 9]])
    assert m.transpose().transpose() == m
    a, b, c = Vector3(1, 2, 3, M), Vector3(4, 5, 6, M), Vector3(7, 8, 9, M)
    assert Matrix3.from_rows([a, b, c]).transpose() == Matrix3.from_columns([a, b, c])
    # Rows given out and taken in are copies.
    row = m.get_row(0)
    row[0] = 100.0
    assert m[0, 0] == 1.0
    assert m.set_row(0, row) is None
    row[1] = 200.0
    assert m.set_column(value=Vector3(-1, -2, -3), index=2) is None
    assert values(m) == [[100.0, 2.0, -1.0], [4.0, 5.0, -2.0], [7.0, 8.0, -3.0]]


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda m: m.get_row(3), ValueError, "Index must be 0, 1 or 2"),
        (lambda m: m.get_column(-1), OverflowError, "can't convert negative int to unsigned"),
        (lambda m: m.get_row("0"), TypeError, "argument 'index': 'str' object cannot be interpreted as an integer"),
        (lambda m: m.set_row(0, Vector3(1, 2, 3, M)), ValueError,
         "The passed values must be of the same quantity as the Matrix3."),
        (lambda m: m.set_column(5, Vector3.x()), ValueError, "Index must be 0, 1 or 2"),
        (lambda m: m.set_column(5, Vector3(1, 2, 3, M)), ValueError,
         "The passed values must be of the same quantity as the Matrix3."),
        (lambda m: m.set_row(0, [1, 2, 3]), TypeError, "argument 'value': 'list' object cannot be converted to 'Vector3'"),
        (lambda m: m.set_row(1.0, [1, 2, 3]), TypeError,
         "argument 'index': 'float' object cannot be interpreted as an integer"),
        (lambda m: m.set_row(0), TypeError, "Matrix3.set_row() missing 1 required positional argument: 'value'"),
    ],
)
def test_row_and_column_errors_leave_the_matrix_unchanged(call, exc, message):
    m = Matrix3(ROWS)
    check_raises(exc, message, call, m)
    assert m.to_list() == PLAIN


# ---- text and equality -----------------------------------------------------------------


def test_text():
    assert repr(Matrix3.identity()) == (
        "Matrix3: [\n"
        "[FloatQuantity(1.0), FloatQuantity(0.0), FloatQuantity(0.0)]\n"
        "[FloatQuantity(0.0), FloatQuantity(1.0), FloatQuantity(0.0)]\n"
        "[FloatQuantity(0.0), FloatQuantity(0.0), FloatQuantity(1.0)]]"
    )
    d = Matrix3([[1, 0, 0], [0, 1e-20, 0], [0, 0, 2.5]], M)
    assert str(d) == repr(d)
    assert str(d).splitlines()[2] == "[DistanceQuantity(0 mm), DistanceQuantity(0.00000000000000001 mm), DistanceQuantity(0 mm)]"
    assert repr(Matrix3([[1e16, 1e-5, -0.0]] * 3)).splitlines()[3] == \
        "[FloatQuantity(1e16), FloatQuantity(1e-5), FloatQuantity(-0.0)]]"


@pytest.mark.parametrize(
    "a, b, equal",
    [
        (Matrix3.zero(), Matrix3(), True),
        (Matrix3(ROWS), Matrix3(ROWS).transpose(), False),
        (Matrix3([[1, 2, 3], [2, 4, 5], [3, 5, 6]]), Matrix3([[1, 2, 3], [2, 4, 5], [3, 5, 6]]).transpose(), True),
        (Matrix3(ROWS), Matrix3(ROWS, M), False),
        (Matrix3(ROWS, M), Matrix3([[v * 1000 for v in row] for row in ROWS], DistanceUnit.mm), True),
        (Matrix3(ROWS, M), Matrix3([[1, 2, 3], [4, 5, 6], [7, 8, 9 + 1e-6]], M), False),
        (Matrix3(ROWS, M), Matrix3([[1, 2, 3], [4, 5, 6], [7, 8, 9 + 1e-12]], M), True),
        (Matrix3.zero(), 0, False),
        (Matrix3.zero(), [[0] * 3] * 3, False),
    ],
)
def test_equality(a, b, equal):
    assert (a == b) is equal
    assert (a != b) is (not equal)


def test_matrices_are_not_ordered():
    with pytest.raises(TypeError):
        Matrix3.zero() < Matrix3.zero()


# ---- borrows and re-entrancy ------------------------------------------------------------


def test_hooks_meet_the_borrows_of_the_matrix():
    m = Matrix3(ROWS)
    seen = []

    def attempt(action):
        try:
            action()
        except RuntimeError as e:
            seen.append(str(e))

    class ReadingIndex:
        def __index__(self):
            attempt(lambda: m[0, 0])
            return 0

    class WritingNumber:
        def __float__(self):
            attempt(lambda: m.__setitem__((0, 0), 1.0))
            return 2.0

    class WritingIndex:
        def __index__(self):
            attempt(lambda: m.set_column(0, Vector3.x()))
            return 1

    m.set_row(ReadingIndex(), Vector3(10, 20, 30))  # exclusive borrow while index is read
    m[2, 2] = WritingNumber()  # exclusive borrow while the value is read
    assert m[WritingIndex(), 1] == 5.0  # shared borrow while the key is read
    assert seen == ["Already mutably borrowed", "Already borrowed", "Already borrowed"]
    m[0, 0] = 0.0
    assert values(m) == [[0.0, 20.0, 30.0], [4.0, 5.0, 6.0], [7.0, 8.0, 2.0]]


def test_vector_being_assigned_cannot_become_a_row():
    m = Matrix3()
    v = Vector3(1, 2, 3)
    seen = []

    class UsingVector:
        def __float__(self):
            try:
                m.set_row(0, v)
            except RuntimeError as e:
                seen.append(str(e))
            try:
                Matrix3.from_rows([v, v, v])
            except ValueError as e:
                seen.append(str(e))
            return 5.0

    v[0] = UsingVector()
    assert seen == ["Already mutably borrowed", "Element at index 0 is not a Vector3"]
    assert m == Matrix3()


@pytest.mark.parametrize("unit", [None, M])
@pytest.mark.parametrize(
    "change, message",
    [
        (lambda rows: rows.clear(), "List must contain exactly 3 elements"),
        (lambda rows: rows[0].clear(), "Each sub list must contain exactly 3 elements"),
        (lambda rows: rows[1].pop(), "Each sub list must contain exactly 3 elements"),
        (lambda rows: rows.__setitem__(2, 5), "Row 2 is not a list"),
        (lambda rows: rows.__setitem__(0, None), "Row 0 is not a list"),
    ],
)
def test_nested_list_changed_while_it_is_read(unit, change, message):
    rows = []

    class Changing:
        def __float__(self):
            change(rows)
            return 1.0

    rows.extend([[1, Changing(), 3], [4, 5, 6], [7, 8, 9]])
    check_raises(ValueError, message, Matrix3, rows, unit)


# ---- NumPy --------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "make",
    [
        lambda np: np.arange(9.0).reshape(3, 3),
        lambda np: np.arange(9.0).reshape(1, 9),
        lambda np: np.arange(9.0).reshape(9, 1),
        lambda np: np.arange(9.0).reshape(3, 3).view(type("Sub", (np.ndarray,), {})),
    ],
)
def test_arrays_are_read_in_index_order(np, make):
    expected = [[0.0, 1.0, 2.0], [3.0, 4.0, 5.0], [6.0, 7.0, 8.0]]
    assert values(Matrix3(make(np))) == expected
    assert values(Matrix3.from_array(make(np))) == expected


def test_column_major_view_is_not_transposed(np):
    a = np.arange(9.0).reshape(3, 3)
    assert not a.T.flags.c_contiguous and a.T.flags.f_contiguous
    m = Matrix3.from_array(a.T)
    assert values(m) == a.T.tolist()
    assert m == Matrix3(a).transpose()
    assert (m.to_array() == a.T).all()


def test_read_only_and_unaligned_arrays(np):
    readonly = np.arange(9.0).reshape(3, 3)
    readonly.flags.writeable = False
    assert Matrix3(readonly, M)[1, 2] == Distance(5, M)
    unaligned = np.zeros(80, dtype=np.uint8)[1:73].view(np.float64).reshape(3, 3)
    unaligned[...] = np.arange(9.0).reshape(3, 3)
    assert not unaligned.flags.aligned
    assert Matrix3.from_array(unaligned)[2, 1] == 7.0


@pytest.mark.parametrize(
    "make, unit, message",
    [
        (lambda np: np.zeros((4, 4))[:3, :3], None, "Failed to convert array to matrix"),
        (lambda np: np.zeros((2, 2)), None, "Array must contain exactly 3×3 = 9 elements"),
        (lambda np: np.zeros((3, 0)), None, "Array must contain exactly 3×3 = 9 elements"),
        (lambda np: np.zeros((4, 4))[:3, :3], 5, "Failed to convert array to matrix"),
        (lambda np: np.zeros((2, 2)), 5, "Array must contain exactly 3×3 = 9 elements"),
        (lambda np: np.zeros((3, 3)), 5, "Cannot interpret given value as Quantity"),
    ],
)
def test_array_reading_errors(np, make, unit, message):
    check_raises(ValueError, message, Matrix3, make(np), unit)
    check_raises(ValueError, message, Matrix3.from_array, make(np), unit)


@pytest.mark.parametrize(
    "make",
    [
        lambda np: np.zeros((3, 3), dtype=int),
        lambda np: np.zeros((3, 3), dtype=np.float32),
        lambda np: np.zeros(9),
        lambda np: np.zeros((1, 3, 3)),
    ],
)
def test_arrays_of_another_type_or_dimension(np, make):
    check_raises(ValueError, "Only a List of lists or a numpy array may be passed as first argument", Matrix3, make(np))
    check_raises(TypeError, "argument 'array': 'ndarray' object cannot be converted to '2-dimensional float64 ndarray'",
                 Matrix3.from_array, make(np))


def test_to_array(np):
    a = Matrix3.identity().to_array()
    assert a.dtype == np.float64 and a.shape == (3, 3)
    assert a.flags.c_contiguous and a.flags.writeable and not a.flags.owndata
    assert a.base is not None and not isinstance(a.base, np.ndarray)
    assert (a == np.eye(3)).all()
    m = Matrix3(ROWS, M)
    b = m.to_array(DistanceUnit.mm)
    assert b.tolist() == [[1000.0 * v for v in row] for row in ROWS]
    b[0, 0] = -1.0
    m[0, 1] = Distance(0, M)
    assert m[0, 0] == Distance(1, M) and b[0, 1] == 2000.0
    del m
    assert b[2].tolist() == [7000.0, 8000.0, 9000.0]


@pytest.mark.parametrize(
    "m, unit, message",
    [
        (Matrix3(ROWS, M), None, "Cannot use given pair of quantity and unit."),
        (Matrix3(ROWS), M, "Cannot use given pair of quantity and unit."),
        (Matrix3(ROWS), "mm", "Cannot interpret given value as Quantity"),
    ],
)
def test_to_array_errors(np, m, unit, message):
    check_raises(ValueError, message, m.to_array, unit)


def test_without_numpy_only_array_conversions_fail():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    code = (
        "import sys\n"
        "sys.modules['numpy'] = None\n"
        "from mensorium import Matrix3\n"
        "m = Matrix3([[1, 2, 3], [4, 5, 6], [7, 8, 9]])\n"
        "assert m.transpose()[0, 1] == 4.0\n"
        "for call in (m.to_array, lambda: Matrix3.from_array(m), lambda: Matrix3((1, 2, 3))):\n"
        "    try:\n"
        "        call()\n"
        "    except Exception as e:\n"
        "        print(type(e).__name__, *str(e).split()[:3])\n"
    )
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["ImportError NumPy is needed"] * 2 + ["ValueError Only a List"]
