// The Python class Matrix3: construction from nested lists, arrays and
// vectors, conversion back, element, row and column access, transposition,
// text and equality.  The mutators change a matrix only after every check
// has passed, so a failed call leaves it as it was.
#include "linalg/array.hpp"
#include "linalg/linalg_py.hpp"
#include "linalg/matrix3.hpp"
#include "module.hpp"

namespace mensorium {

namespace {


struct Matrix3Object {
    PyObject_HEAD
    Matrix3 value;
    // Starts at 0 in new_matrix3_of_type; can_borrow refuses an object whose flag reads -1.
    int64_t borrow_flag;
};
// Fails the build when the layout of Matrix3 or of the object changes, so the size given to the
// class binding stays what was checked.
static_assert(sizeof(Matrix3Object) == 240);

// Declared here and defined near the end so the helpers above can reach the class binding.
ClassBinding& binding();

inline PyTypeObject* matrix3_type() { return type_object(binding()); }
inline Matrix3& value_of(PyObject* o) { return reinterpret_cast<Matrix3Object*>(o)->value; }
// Lets richcompare answer NotImplemented, not an error, when the left operand is not a Matrix3 or
// its flag is -1.
inline bool can_borrow(PyObject* o) { return is_instance(o, matrix3_type()) && borrow_flag(o) != -1; }

constexpr const char* kSubListLength = "Each sub list must contain exactly 3 elements";
constexpr const char* kSameAsMatrix = "The passed values must be of the same quantity as the Matrix3.";
constexpr const char* kNotListOrArray = "Only a List of lists or a numpy array may be passed as first argument";

// An allocation failure returns null with allocate's error; only new_matrix3 turns it into an
// internal failure. Taking the type lets construct build subclass instances.
PyObject* new_matrix3_of_type(PyTypeObject* t, const Matrix3& m) {
    PyObject* o = allocate(t);
    if (!o) return nullptr;
    auto* obj = reinterpret_cast<Matrix3Object*>(o);
    obj->value = m;
    obj->borrow_flag = 0;
    return o;
}

PyObject* new_matrix3(const Matrix3& m) {
    PyObject* o = new_matrix3_of_type(matrix3_type(), m);
    if (!o) result_failed();
    return o;
}

// ---- readings shared by the constructors ----------------------------------------------------

// For the readers that report failure as false: the raising call has set the
// error.
inline bool fail_false(PyObject*) { return false; }

// Three lists of three numbers.  False with the error pending.
bool read_nested_list(PyObject* lst, PyObject* unit, Matrix3* out) {
    // All shape checks come before the unit is read, so a list of the wrong shape reports its
    // shape even when the unit is bad.
    if (PyList_GET_SIZE(lst) != 3) return fail_false(value_error(kListLength));
    for (int i = 0; i < 3; ++i) {
        PyObject* row = PyList_GET_ITEM(lst, i);
        if (!PyList_Check(row)) return fail_false(raise_downcast(row, "list"));
        if (PyList_GET_SIZE(row) != 3) return fail_false(value_error(kSubListLength));
    }
    QuantityUnit u;
    if (!read_unit_arg(unit, &u)) return false;
    // Reading a number may run a conversion hook that changes the lists, so
    // for every element the row and the item are looked up again, held, and
    // their lists' lengths checked before the item is read.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The outer list may have been shrunk by a hook run for an earlier element; without
            // this check the item lookup below would read past its end.
            if (PyList_GET_SIZE(lst) != 3) return fail_false(value_error(kListLength));
            // Holding the row keeps it alive while its item is read, even if a hook removes it
            // from lst.
            Ref row = Ref::borrowed(PyList_GET_ITEM(lst, i));
            if (!PyList_Check(row.get())) {
                // A row that stopped being a list after the first pass gets this ValueError, not
                // the downcast error that pass raises.
                PyErr_Format(PyExc_ValueError, "Row %d is not a list", i);
                return false;
            }
            if (PyList_GET_SIZE(row.get()) != 3) return fail_false(value_error(kSubListLength));
            Ref item = Ref::borrowed(PyList_GET_ITEM(row.get(), j));
            double x;
            ReadStatus s = read_number(item.get(), &x);
            if (s == ReadStatus::Error) return false;
            if (s == ReadStatus::NotQuantity) {
                PyErr_Format(PyExc_ValueError, "Element at row %d column %d is not convertible to float", i, j);
                return false;
            }
            // Every element takes the same unit u, so all nine share one kind.
            out->at(i, j) = quantity_from_value(x, u);
        }
    }
    return true;
}

// A two-dimensional float64 array of nine values, taken in index order.
bool read_array(PyObject* array, PyObject* unit, Matrix3* out) {
    // The values are copied into x inside the borrow scope; the Quantity elements are built only
    // after the borrow has been given back at the closing brace.
    double x[9];
    QuantityUnit u;
    {
        // Held across the layout checks and the copy; it is refused when a write borrow of the
        // same memory is held.
        ArrayReadBorrow read;
        if (!read.acquire(array)) return false;
        ArrayLayout layout = array_layout(array, 9);
        // Contiguity is checked before the count, so a non-contiguous array of the wrong size
        // reports the conversion failure.
        if (!layout.contiguous) return fail_false(value_error("Failed to convert array to matrix"));
        if (!layout.count_ok) return fail_false(value_error("Array must contain exactly 3×3 = 9 elements"));
        // The unit is read after the layout checks, so a layout error wins over a bad unit.
        if (!read_unit_arg(unit, &u)) return false;
        read_f64_values(array, x, 9);
    }
    // The values arrived row by row, so x[k] goes to row k / 3, column k % 3: x[5] becomes element
    // (1, 2).
    for (int k = 0; k < 9; ++k) out->e[k] = quantity_from_value(x[k], u);
    return true;
}

// Three vectors of one kind, vector k as row k.
bool read_rows(PyObject* lst, Matrix3* out) {
    // Each failed extraction is reported with its index; only an error that pending_error_is_fatal
    // accepts passes unchanged.
    if (PyList_GET_SIZE(lst) != 3) return fail_false(value_error(kListLength));
    Vector3 rows[3];
    for (int k = 0; k < 3; ++k) {
        if (!extract_vector3(PyList_GET_ITEM(lst, k), &rows[k])) {
            if (pending_error_is_fatal()) return false;
            PyErr_Clear();
            PyErr_Format(PyExc_ValueError, "Element at index %d is not a Vector3", k);
            return false;
        }
    }
    // Both other kinds are compared with row 0's, so one differing vector is enough to refuse the
    // list.
    if (rows[1].kind() != rows[0].kind() || rows[2].kind() != rows[0].kind())
        return fail_false(value_error("All vectors must have the same Quantity."));
    *out = matrix3_from_rows(rows);
    return true;
}

// ---- construction -----------------------------------------------------------------------------

constexpr const char* kNewNames[] = {"data", "unit"};
constexpr ArgumentSpec kNewSpec{"Matrix3", "__new__", kNewNames, 2, 0};

// a holds the two bound arguments, with null for an absent one.
PyObject* construct(PyTypeObject* t, PyObject* const* a) {
    PyObject* data = a[0];
    PyObject* unit = a[1];
    Matrix3 m;
    // The unit is not read here, so Matrix3(unit=x) with any x gives the zero matrix without
    // error.
    if (!data || data == Py_None) {
        m = plain_diagonal(0.0);  // the unit is not looked at
    } else if (PyList_Check(data)) {
        if (!read_nested_list(data, unit, &m)) return nullptr;
    } else {
        switch (check_f64_array(data, 2)) {
            case ArrayCheck::Error: {
                // Without NumPy no object is an array.
                if (!PyErr_ExceptionMatches(PyExc_ImportError)) return nullptr;
                // The ImportError is taken out, the ValueError raised and taken out in turn, then
                // the ImportError is set as its cause and it is raised again.
                PyObject* cause = PyErr_GetRaisedException();
                value_error(kNotListOrArray);
                PyObject* exc = PyErr_GetRaisedException();
                PyException_SetCause(exc, cause);
                PyErr_SetRaisedException(exc);
                return nullptr;
            }
            case ArrayCheck::No: return value_error(kNotListOrArray);
            case ArrayCheck::Yes:
                if (!read_array(data, unit, &m)) return nullptr;
                break;
        }
    }
    // Built with t, so a subclass call yields an instance of the subclass.
    return new_matrix3_of_type(t, m);
}

using New = Constructor<kNewSpec, &construct>;

PyObject* zero(PyObject*) { return new_matrix3(plain_diagonal(0.0)); }
PyObject* identity(PyObject*) { return new_matrix3(plain_diagonal(1.0)); }

constexpr const char* kListNames[] = {"lst", "unit"};
constexpr ArgumentSpec kFromListSpec{"Matrix3", "from_list", kListNames, 2, 1};

// A non-list is reported as the argument error for "lst" before any element is read.
PyObject* from_list(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (!bind_fast(kFromListSpec, args, nargs, kwnames, a)) return nullptr;
    if (!check_list_arg(a[0], "lst")) return nullptr;
    Matrix3 m;
    if (!read_nested_list(a[0], a[1], &m)) return nullptr;
    return new_matrix3(m);
}

constexpr const char* kArrayNames[] = {"array", "unit"};
constexpr ArgumentSpec kFromArraySpec{"Matrix3", "from_array", kArrayNames, 2, 1};

PyObject* from_array(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (!bind_fast(kFromArraySpec, args, nargs, kwnames, a)) return nullptr;
    // Refuses anything but a two-dimensional float64 array with the argument error for "array".
    if (!check_array_arg(a[0], 2)) return nullptr;
    Matrix3 m;
    if (!read_array(a[0], a[1], &m)) return nullptr;
    return new_matrix3(m);
}

// from_columns reads its vectors as rows and then transposes, so vector k becomes column k: with
// columns [a, b, c], element (0, 1) is b's first element.
template <const ArgumentSpec& Spec, bool Transpose>
PyObject* from_vectors(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!bind_fast(Spec, args, nargs, kwnames, a)) return nullptr;
    if (!check_list_arg(a[0], Spec.names[0])) return nullptr;
    Matrix3 m;
    if (!read_rows(a[0], &m)) return nullptr;
    return new_matrix3(Transpose ? matrix3_transpose(m) : m);
}

constexpr const char* kRowsNames[] = {"rows"};
constexpr ArgumentSpec kFromRowsSpec{"Matrix3", "from_rows", kRowsNames, 1, 1};
constexpr const char* kColumnsNames[] = {"columns"};
constexpr ArgumentSpec kFromColumnsSpec{"Matrix3", "from_columns", kColumnsNames, 1, 1};

// ---- conversion ------------------------------------------------------------------------------

constexpr const char* kUnitNames[] = {"unit"};
constexpr ArgumentSpec kToListSpec{"Matrix3", "to_list", kUnitNames, 1, 0};
constexpr ArgumentSpec kToArraySpec{"Matrix3", "to_array", kUnitNames, 1, 0};

// The nine values in `unit`, row by row; false with ValueError pending at
// the first element of another kind.
bool values_in_unit(const Matrix3& m, QuantityUnit u, double* out) {
    // Elements are converted in order, so on failure out holds only the values before the first
    // mismatching element.
    for (int k = 0; k < 9; ++k)
        if (!quantity_in_unit(m.e[k], u, &out[k])) return fail_false(value_error(kBadUnitPair));
    return true;
}

PyObject* to_list(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!bind_fast(kToListSpec, args, nargs, kwnames, a)) return nullptr;
    // The shared borrow is held while the value is copied into m and converted; everything after
    // the release reads only m and x.
    SharedBorrow s = borrow(self, binding());
    if (!s) return nullptr;
    const Matrix3 m = value_of(self);
    QuantityUnit u;
    if (!read_unit_arg(a[0], &u)) return nullptr;
    double x[9];
    const bool with_unit = has_unit(a[0]);
    // Without a unit x stays unused and the elements go out through quantity_to_py of the copy.
    if (with_unit && !values_in_unit(m, u, x)) return nullptr;
    // Given back before any result object is made, so nothing built below runs under the borrow.
    s.release();
    Ref outer(new_list(3));
    for (int i = 0; i < 3; ++i) {
        PyObject* row = new_list(3);
        // The row is placed in outer before it is filled, so outer owns it from here on.
        PyList_SET_ITEM(outer.get(), i, row);
        for (int j = 0; j < 3; ++j)
            PyList_SET_ITEM(row, j, with_unit ? new_float(x[3 * i + j]) : quantity_to_py(m.at(i, j)));
    }
    return outer.release();
}

PyObject* to_array(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!bind_fast(kToArraySpec, args, nargs, kwnames, a)) return nullptr;
    // NumPy first: its import may run any Python code, so no borrow is held.
    if (!load_numpy()) return nullptr;
    SharedBorrow s = borrow(self, binding());
    if (!s) return nullptr;
    QuantityUnit u;
    if (!read_unit_arg(a[0], &u)) return nullptr;
    double x[9];
    // With no unit argument u is the plain kind, so to_array() on a matrix with a unit raises
    // ValueError at its first element.
    if (!values_in_unit(value_of(self), u, x)) return nullptr;
    s.release();
    // The array is made only after the borrow is given back.
    return new_f64_array_3x3(x);
}

// ---- access ---------------------------------------------------------------------------------------

PyObject* get_item(PyObject* self, PyObject* key) {
    // The index pair must come from read_u64_pair; any failure there becomes the argument error
    // for "indices". The range check follows, so (3, 0) gives the index range error.
    SharedBorrow s = borrow(self, binding());
    if (!s) return nullptr;
    uint64_t i, j;
    if (!read_u64_pair(key, &i, &j)) return argument_error("indices");
    if (i >= 3 || j >= 3) return value_error(kIndexRange);
    // Copied out so the borrow can be given back before the Python object is made.
    Quantity q = value_of(self).at(static_cast<int>(i), static_cast<int>(j));
    s.release();
    return quantity_to_py(q);
}

// A null value means deletion, which is refused with NotImplementedError.
int set_item(PyObject* self, PyObject* key, PyObject* value) {
    if (!value) {
        not_implemented_error(kCantDelete);
        return -1;
    }
    // The exclusive borrow is held through every check below and is refused while any other borrow
    // of this matrix is held.
    ExclusiveBorrow s = borrow_mut(self, binding());
    if (!s) return -1;
    uint64_t i, j;
    if (!read_u64_pair(key, &i, &j)) {
        argument_error("indices");
        return -1;
    }
    Quantity q;
    // The value is converted before the kind and range checks, so m[5, 5] = x with x of another
    // kind reports the kind, not the index.
    if (ReadStatus r = quantity_from_py(value, &q); r != ReadStatus::Ok) {
        raise_read_error(r);
        return -1;
    }
    Matrix3& m = value_of(self);
    // All nine elements are checked against the new kind, keeping the one-kind rule: a plain
    // number cannot go into a matrix with a unit.
    if (!all_of_kind(m.e, 9, q.kind)) {
        value_error(kSameAsMatrix);
        return -1;
    }
    if (i >= 3 || j >= 3) {
        value_error(kIndexRange);
        return -1;
    }
    m.at(static_cast<int>(i), static_cast<int>(j)) = q;
    return 0;
}

// The transpose is taken from the value under a shared borrow; the new object is made after the
// release.
PyObject* transpose(PyObject* self) {
    SharedBorrow s = borrow(self, binding());
    if (!s) return nullptr;
    Matrix3 t = matrix3_transpose(value_of(self));
    s.release();
    return new_matrix3(t);
}

constexpr const char* kIndexNames[] = {"index"};
constexpr ArgumentSpec kGetRowSpec{"Matrix3", "get_row", kIndexNames, 1, 1};
constexpr ArgumentSpec kGetColumnSpec{"Matrix3", "get_column", kIndexNames, 1, 1};

template <const ArgumentSpec& Spec, Vector3 (*Get)(const Matrix3&, int)>
PyObject* get_vector(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!bind_fast(Spec, args, nargs, kwnames, a)) return nullptr;
    SharedBorrow s = borrow(self, binding());
    if (!s) return nullptr;
    uint64_t i;
    if (!read_index(a[0], "index", &i)) return nullptr;
    if (i >= 3) return value_error(kIndexRange);
    Vector3 v = Get(value_of(self), static_cast<int>(i));
    s.release();
    return new_vector3(v);
}

constexpr const char* kSetNames[] = {"index", "value"};
constexpr ArgumentSpec kSetRowSpec{"Matrix3", "set_row", kSetNames, 2, 2};
constexpr ArgumentSpec kSetColumnSpec{"Matrix3", "set_column", kSetNames, 2, 2};

template <const ArgumentSpec& Spec, void (*Set)(Matrix3&, int, const Vector3&)>
PyObject* set_vector(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Same check order as set_item: the index is read, the vector extracted, the kind compared,
    // and the range checked last; a failed extraction becomes the argument error for "value".
    PyObject* a[2];
    if (!bind_fast(Spec, args, nargs, kwnames, a)) return nullptr;
    ExclusiveBorrow s = borrow_mut(self, binding());
    if (!s) return nullptr;
    uint64_t i;
    if (!read_index(a[0], "index", &i)) return nullptr;
    Vector3 v;
    if (!extract_vector3(a[1], &v)) return argument_error("value");
    Matrix3& m = value_of(self);
    // The vector's kind must match every element, so rows and columns keep the matrix's kind.
    if (!all_of_kind(m.e, 9, v.kind())) return value_error(kSameAsMatrix);
    if (i >= 3) return value_error(kIndexRange);
    Set(m, static_cast<int>(i), v);
    Py_RETURN_NONE;
}

// ---- text and equality --------------------------------------------------------------------------

PyObject* repr(PyObject* self) {
    // The text is built under the borrow and turned into a str after the release; repr and str
    // both use this.
    SharedBorrow s = borrow(self, binding());
    if (!s) return nullptr;
    TextSink text;
    write_matrix3(text, value_of(self));
    s.release();
    return text_to_str(text);
}

PyObject* richcompare(PyObject* a, PyObject* b, int op) {
    // NotImplemented instead of an error lets Python try the reflected operation when the left
    // operand cannot be read.
    if (!can_borrow(a)) Py_RETURN_NOTIMPLEMENTED;
    SharedBorrow sa(a);
    // Orderings such as < get NotImplemented, as does a right operand that is not a Matrix3.
    if ((op != Py_EQ && op != Py_NE) || !is_instance(b, matrix3_type())) Py_RETURN_NOTIMPLEMENTED;
    // A right operand that cannot be borrowed raises here instead of returning NotImplemented.
    SharedBorrow sb = borrow(b, binding());
    if (!sb) return nullptr;
    bool equal = matrix3_equal(value_of(a), value_of(b));
    // The one equality result serves both operators: Py_NE flips it.
    return Py_NewRef(equal == (op == Py_EQ) ? Py_True : Py_False);
}

// ---- the class ----------------------------------------------------------------------------------

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

// The from_* constructors, zero and identity are static; from_rows and from_columns share one
// template that differs only in Transpose.
const MethodSpec kMethods[] = {
    {"zero", as_cfunction(&noargs_entry<&zero>), METH_STATIC | METH_NOARGS, "zero()"},
    {"identity", as_cfunction(&noargs_entry<&identity>), METH_STATIC | METH_NOARGS, "identity()"},
    {"from_list", as_cfunction(&fast_entry<&from_list>), METH_STATIC | kFast, "from_list(lst, unit=None)"},
    {"to_list", as_cfunction(&fast_entry<&to_list>), kFast, "to_list($self, unit=None)"},
    {"from_array", as_cfunction(&fast_entry<&from_array>), METH_STATIC | kFast, "from_array(array, unit=None)"},
    {"to_array", as_cfunction(&fast_entry<&to_array>), kFast, "to_array($self, unit=None)"},
    {"from_rows", as_cfunction(&fast_entry<&from_vectors<kFromRowsSpec, false>>), METH_STATIC | kFast,
     "from_rows(rows)"},
    {"from_columns", as_cfunction(&fast_entry<&from_vectors<kFromColumnsSpec, true>>), METH_STATIC | kFast,
     "from_columns(columns)"},
    {"transpose", as_cfunction(&noargs_entry<&transpose>), METH_NOARGS, "transpose($self)"},
    {"get_column", as_cfunction(&fast_entry<&get_vector<kGetColumnSpec, &matrix3_column>>), kFast,
     "get_column($self, index)"},
    {"set_column", as_cfunction(&fast_entry<&set_vector<kSetColumnSpec, &matrix3_set_column>>), kFast,
     "set_column($self, index, value)"},
    {"get_row", as_cfunction(&fast_entry<&get_vector<kGetRowSpec, &matrix3_row>>), kFast, "get_row($self, index)"},
    {"set_row", as_cfunction(&fast_entry<&set_vector<kSetRowSpec, &matrix3_set_row>>), kFast,
     "set_row($self, index, value)"},
};

// Comparison sits in a block of its own with no methods.
const PyType_Slot kIntrinsicSlots[] = {
    {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_entry<&richcompare>)},
};

// Py_tp_repr and Py_tp_str use the same function, so str(m) equals repr(m).
const PyType_Slot kSlots[] = {
    New::slot(),
    {Py_mp_subscript, reinterpret_cast<void*>(&binary_entry<&get_item>)},
    {Py_tp_repr, reinterpret_cast<void*>(&unary_entry<&repr>)},
    {Py_tp_str, reinterpret_cast<void*>(&unary_entry<&repr>)},
    {Py_mp_ass_subscript, reinterpret_cast<void*>(&ass_entry<&set_item>)},
};

const ItemBlock kBlocks[] = {
    {nullptr, 0, kIntrinsicSlots, static_cast<int>(std::size(kIntrinsicSlots))},
    {kMethods, static_cast<int>(std::size(kMethods)), kSlots, static_cast<int>(std::size(kSlots))},
};

void dealloc(PyObject* o) { generic_dealloc(o); }

// Joins the object size, the constructor signature text, both item blocks, dealloc and the
// vectorcall constructor into the class binding.
ClassBinding g_matrix3_binding{"Matrix3", static_cast<int>(sizeof(Matrix3Object)),
                               "(data=None, unit=None)", kBlocks,
                               static_cast<int>(std::size(kBlocks)), nullptr,
                               0, nullptr,
                               &dealloc, &New::vectorcall};

ClassBinding& binding() { return g_matrix3_binding; }

int add_matrix3(PyObject* module) { return add_to_module(g_matrix3_binding, module); }

// Runs when the program is loaded and stores add_matrix3 in g_add_matrix3, so module setup can add
// the class without naming this unnamed namespace.
[[maybe_unused]] const bool registered = [] {
    g_add_matrix3 = &add_matrix3;
    return true;
}();

}  // namespace

}  // namespace mensorium
