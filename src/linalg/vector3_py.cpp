// The Python class Vector3: construction from numbers, quantities, lists and
// arrays, conversion back, element access, text, equality, the operators and
// the vector methods, and an iterator over the three elements.
#include <cstdio>

#include "linalg/array.hpp"
#include "linalg/linalg_py.hpp"
#include "module.hpp"

namespace mensorium {

namespace {


// The operators use this so that a non-Vector3 operand, or a vector whose borrow flag is -1, makes
// them answer NotImplemented instead of raising.
inline bool can_borrow(PyObject* o) { return is_instance(o, vector3_type()) && borrow_flag(o) != -1; }

// Released vectors, kept for new results (Vector3 cannot be subclassed).
FreeList<128> g_free_list;

// Takes the object from the free list, copies the value in and clears the borrow flag; unlike
// new_vector3, it returns nullptr on failure without reporting it, which lets construct pass the
// failure straight up.
PyObject* new_vector3_of_type(PyTypeObject* t, const Vector3& v) {
    PyObject* o = g_free_list.allocate(t);
    if (!o) return nullptr;
    auto* obj = reinterpret_cast<Vector3Object*>(o);
    obj->value = v;
    obj->borrow_flag = 0;
    return o;
}

// Returns a new reference to the shared True or False object.
PyObject* to_bool(bool b) { return Py_NewRef(b ? Py_True : Py_False); }

// ---- construction ------------------------------------------------------------------------

constexpr const char* kNewNames[] = {"x", "y", "z", "unit"};
constexpr ArgumentSpec kNewSpec{"Vector3", "__new__", kNewNames, 4, 3};

// The slots are x, y, z and unit in that order; with a unit every element must be a plain number
// scaled into that unit, without one each element is converted on its own and all must share the
// kind of element 0.
PyObject* construct(PyTypeObject* t, PyObject* const* a) {
    Vector3 v;
    if (has_unit(a[3])) {
        static constexpr const char* kNotNumber[] = {"x element is not a number", "y element is not a number",
                                                     "z element is not a number"};
        QuantityUnit u;
        // The unit is read before any element, so a bad unit is reported even when the elements
        // are also bad.
        if (!read_unit_arg(a[3], &u)) return nullptr;
        for (int i = 0; i < 3; ++i) {
            double x;
            ReadStatus s = read_number(a[i], &x);
            // Error leaves the exception raised while reading pending; NotQuantity gets its own
            // message naming the x, y or z element.
            if (s == ReadStatus::Error) return nullptr;
            if (s == ReadStatus::NotQuantity) return value_error(kNotNumber[i]);
            v.e[i] = quantity_from_value(x, u);
        }
    } else {
        for (int i = 0; i < 3; ++i)
            if (ReadStatus s = quantity_from_py(a[i], &v.e[i]); s != ReadStatus::Ok) return raise_read_error(s);
        // The kind check runs only after all three conversions have succeeded, so a conversion
        // error is reported before a kind mismatch.
        if (!all_of_kind(v.e, 3, v.kind())) return value_error(kSameQuantity);
    }
    return new_vector3_of_type(t, v);
}

using New = Constructor<kNewSpec, &construct>;

// These factories always build plain-number vectors of the Vector3 type itself, through
// new_vector3.
PyObject* zero(PyObject*) { return new_vector3(plain_vector3(0.0, 0.0, 0.0)); }
PyObject* unit_x(PyObject*) { return new_vector3(plain_vector3(1.0, 0.0, 0.0)); }
PyObject* unit_y(PyObject*) { return new_vector3(plain_vector3(0.0, 1.0, 0.0)); }
PyObject* unit_z(PyObject*) { return new_vector3(plain_vector3(0.0, 0.0, 1.0)); }

constexpr const char* kListNames[] = {"lst", "unit"};
constexpr ArgumentSpec kFromListSpec{"Vector3", "from_list", kListNames, 2, 1};

PyObject* from_list(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (!bind_fast(kFromListSpec, args, nargs, kwnames, a)) return nullptr;
    PyObject* lst = a[0];
    if (!check_list_arg(lst, "lst")) return nullptr;
    // The length is checked before the unit is read, so a wrong length is reported first.
    if (PyList_GET_SIZE(lst) != 3) return value_error(kListLength);
    // Whether a unit was given decides, for every element, between the plain-number path and the
    // per-element conversion.
    const bool with_unit = has_unit(a[1]);
    QuantityUnit u;
    if (!read_unit_arg(a[1], &u)) return nullptr;
    Vector3 v;
    for (int i = 0; i < 3; ++i) {
        // A conversion hook of an earlier item may have changed the list.
        if (PyList_GET_SIZE(lst) != 3) return value_error(kListLength);
        // The item is held for the duration of its conversion, so it stays alive even if a hook
        // removes it from the list.
        Ref item = Ref::borrowed(PyList_GET_ITEM(lst, i));
        if (with_unit) {
            double x;
            ReadStatus s = read_number(item.get(), &x);
            if (s == ReadStatus::Error) return nullptr;
            if (s == ReadStatus::NotQuantity) {
                // The message carries the index, for example "Element at index 1 is not a number"
                // for the second item.
                PyErr_Format(PyExc_ValueError, "Element at index %d is not a number", i);
                return nullptr;
            }
            v.e[i] = quantity_from_value(x, u);
        } else if (ReadStatus s = quantity_from_py(item.get(), &v.e[i]); s != ReadStatus::Ok) {
            return raise_read_error(s);
        }
    }
    // With a unit all three elements come from the same unit, so only the element-by-element path
    // needs the kind check.
    if (!with_unit && !all_of_kind(v.e, 3, v.kind())) return value_error(kSameQuantity);
    return new_vector3(v);
}

constexpr const char* kArrayNames[] = {"array", "unit"};
constexpr ArgumentSpec kFromArraySpec{"Vector3", "from_array", kArrayNames, 2, 1};

PyObject* from_array(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (!bind_fast(kFromArraySpec, args, nargs, kwnames, a)) return nullptr;
    // The 1 asks check_array_arg for a one-dimensional array.
    if (!check_array_arg(a[0], 1)) return nullptr;
    double x[3];
    QuantityUnit u;
    {
        // The read borrow covers the layout checks, the unit read and the copy of the three
        // doubles, and ends at the closing brace before the vector is built.
        ArrayReadBorrow read;
        if (!read.acquire(a[0])) return nullptr;
        ArrayLayout layout = array_layout(a[0], 3);
        // Contiguity is checked before the count, so a non-contiguous array of the wrong size
        // reports the conversion failure.
        if (!layout.contiguous) return value_error("Failed to convert array to vector");
        if (!layout.count_ok) return value_error("Array must contain exactly 3 elements");
        if (!read_unit_arg(a[1], &u)) return nullptr;
        read_f64_values(a[0], x, 3);
    }
    Vector3 v;
    for (int i = 0; i < 3; ++i) v.e[i] = quantity_from_value(x[i], u);
    return new_vector3(v);
}

// ---- conversion -------------------------------------------------------------------------------

PyObject* to_list(PyObject* self) {
    // The value is copied and the borrow released before quantity_to_py runs, so no borrow is held
    // while the Python element objects are made.
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return nullptr;
    const Vector3 v = vector3_value(self);
    s.release();
    Ref list(new_list(3));
    // PyList_SET_ITEM takes over the new reference, so each element needs no decrement here.
    for (int i = 0; i < 3; ++i) PyList_SET_ITEM(list.get(), i, quantity_to_py(v.e[i]));
    return list.release();
}

constexpr const char* kUnitNames[] = {"unit"};
constexpr ArgumentSpec kToArraySpec{"Vector3", "to_array", kUnitNames, 1, 0};

PyObject* to_array(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!bind_fast(kToArraySpec, args, nargs, kwnames, a)) return nullptr;
    // NumPy first: its import may run any Python code, so no borrow is held.
    if (!load_numpy()) return nullptr;
    // The borrow is held while the unit is read and each element is converted, and released only
    // once all three doubles are in hand.
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return nullptr;
    QuantityUnit u;
    if (!read_unit_arg(a[0], &u)) return nullptr;
    double x[3];
    for (int i = 0; i < 3; ++i)
        if (!quantity_in_unit(vector3_value(self).e[i], u, &x[i])) return value_error(kBadUnitPair);
    s.release();
    return new_f64_array_3(x);
}

// ---- element access ---------------------------------------------------------------------------

PyObject* get_item(PyObject* self, PyObject* key) {
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return nullptr;
    uint64_t i;
    // The index is read into an unsigned value, and anything from 3 up is rejected with a
    // ValueError rather than an IndexError.
    if (!read_index(key, "index", &i)) return nullptr;
    if (i >= 3) return value_error(kIndexRange);
    // The element is copied out before the borrow is released, so quantity_to_py works on a local
    // value.
    Quantity q = vector3_value(self).e[i];
    s.release();
    return quantity_to_py(q);
}

int set_item(PyObject* self, PyObject* key, PyObject* value) {
    // A null value means deletion, which the class refuses with NotImplementedError.
    if (!value) {
        not_implemented_error(kCantDelete);
        return -1;
    }
    // The exclusive borrow is taken before the new value is converted and kept until the element
    // is stored.
    ExclusiveBorrow s = borrow_mut(self, g_vector3_binding);
    if (!s) return -1;
    uint64_t i;
    if (!read_index(key, "index", &i)) return -1;
    Quantity q;
    if (ReadStatus r = quantity_from_py(value, &q); r != ReadStatus::Ok) {
        raise_read_error(r);
        return -1;
    }
    Vector3& v = vector3_value(self);
    // Every element must already have the new value's kind, which keeps the one-kind invariant of
    // Vector3 through assignment.
    if (!all_of_kind(v.e, 3, q.kind)) {
        value_error("The passed values must be of the same quantity as the Vector3.");
        return -1;
    }
    if (i >= 3) {
        value_error(kIndexRange);
        return -1;
    }
    v.e[i] = q;
    return 0;
}

// ---- text and equality ------------------------------------------------------------------------

PyObject* repr(PyObject* self) {
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return nullptr;
    TextSink text;
    // The same text serves both repr and str, as the slot table shows.
    write_vector3(text, vector3_value(self));
    s.release();
    return text_to_str(text);
}

PyObject* richcompare(PyObject* a, PyObject* b, int op) {
    if (!can_borrow(a)) Py_RETURN_NOTIMPLEMENTED;
    SharedBorrow sa(a);
    // Only == and != are handled, and only against another Vector3; every other case returns
    // NotImplemented so Python can try the other operand.
    if ((op != Py_EQ && op != Py_NE) || !is_instance(b, vector3_type())) Py_RETURN_NOTIMPLEMENTED;
    SharedBorrow sb = borrow(b, g_vector3_binding);
    if (!sb) return nullptr;
    // a is passed first, so the left operand's elements set the tolerance.
    bool equal = vector3_elements_equal(vector3_value(a).e, vector3_value(b).e);
    // For != the equality result is inverted, for example equal vectors give False.
    return to_bool(equal == (op == Py_EQ));
}

// ---- operators --------------------------------------------------------------------------------

template <Vector3 (*Op)(const Vector3&, const Vector3&)>
PyObject* aligned(PyObject* a, PyObject* b) {
    // Both operands must be borrowable Vector3 objects; otherwise Python falls back to the
    // reflected operation.
    if (!can_borrow(a) || !can_borrow(b)) Py_RETURN_NOTIMPLEMENTED;
    SharedBorrow sa(a), sb(b);
    const Vector3& x = vector3_value(a);
    const Vector3& y = vector3_value(b);
    // Kinds are compared on element 0 only, which the one-kind invariant allows, and a mismatch
    // raises ValueError before vector3_add or vector3_sub is called.
    if (x.kind() != y.kind()) return value_error(kSameQuantity);
    Vector3 r = Op(x, y);
    sa.release();
    sb.release();
    return new_vector3(r);
}

// Shared body of * and /: the left operand must be a Vector3 and the right one any value
// quantity_from_py accepts, scaled element by element by Op.
template <bool (*Op)(const Vector3&, const Quantity&, Vector3*)>
PyObject* scaled(PyObject* a, PyObject* b, const char* failure) {
    if (!can_borrow(a)) Py_RETURN_NOTIMPLEMENTED;
    // The borrow is held while the operand is read: its conversion hooks
    // may try to change this vector.
    SharedBorrow sa(a);
    Quantity q;
    if (ReadStatus s = quantity_from_py(b, &q); s != ReadStatus::Ok) return raise_read_error(s);
    Vector3 r;
    // A missing product or quotient for the pair raises the ValueError text passed in by the
    // caller.
    if (!Op(vector3_value(a), q, &r)) return value_error(failure);
    sa.release();
    return new_vector3(r);
}

// Only the left operand may be the vector here, so a non-Vector3 left operand makes this return
// NotImplemented.
PyObject* multiply(PyObject* a, PyObject* b) { return scaled<&vector3_mul>(a, b, "Cannot multiply given Quantities."); }
PyObject* true_divide(PyObject* a, PyObject* b) {
    return scaled<&vector3_div>(a, b, "Cannot divide given Quantities.");
}

// ---- vector methods ---------------------------------------------------------------------------

constexpr const char* kNormFailed = "Failed to compute norm";

PyObject* norm(PyObject* self) {
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return nullptr;
    // The norm is computed while the borrow is held and the error is raised after it is released.
    QuantityResult n = vector3_norm(vector3_value(self));
    s.release();
    if (!n.ok) return value_error(kNormFailed);
    return quantity_to_py(n.value);
}

PyObject* to_unit_vector(PyObject* self) {
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return nullptr;
    Vector3 r;
    // The same message covers every failure of vector3_unit, which fails only when its norm fails.
    bool ok = vector3_unit(vector3_value(self), &r);
    s.release();
    if (!ok) return value_error(kNormFailed);
    return new_vector3(r);
}

constexpr const char* kOtherNames[] = {"other"};
constexpr ArgumentSpec kDotSpec{"Vector3", "dot_vec", kOtherNames, 1, 1};
constexpr ArgumentSpec kCrossSpec{"Vector3", "cross", kOtherNames, 1, 1};

// Binds `other`, borrows self and copies `other`; false with the error
// pending.
bool self_and_other(const ArgumentSpec& spec, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, Vector3* a, Vector3* b) {
    PyObject* o[1];
    // Self is borrowed only after the arguments bind, and the borrow lasts until return, covering
    // the check and copy of other.
    if (!bind_fast(spec, args, nargs, kwnames, o)) return false;
    SharedBorrow s = borrow(self, g_vector3_binding);
    if (!s) return false;
    // extract_vector3 copies other out, so the vector math in the callers works on local copies
    // with no borrow held.
    if (!extract_vector3(o[0], b)) {
        argument_error("other");
        return false;
    }
    *a = vector3_value(self);
    return true;
}

PyObject* dot_vec(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    Vector3 a, b;
    if (!self_and_other(kDotSpec, self, args, nargs, kwnames, &a, &b)) return nullptr;
    QuantityResult r = vector3_dot(a, b);
    // Failing products or sums of the two vectors raise one ValueError text.
    if (!r.ok) return value_error("Failed to compute dot_vec");
    return quantity_to_py(r.value);
}

PyObject* cross(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    Vector3 a, b, r;
    if (!self_and_other(kCrossSpec, self, args, nargs, kwnames, &a, &b)) return nullptr;
    // The result vector r is used only when vector3_cross succeeds.
    if (!vector3_cross(a, b, &r)) return value_error("Failed to compute cross");
    return new_vector3(r);
}

// ---- iteration --------------------------------------------------------------------------------

// Iterates x, y, z and stops, reading each element when it is reached.
struct Vector3Iterator {
    PyObject_HEAD
    PyObject* vector;  // strong; dropped when the iteration ends
    // The index of the next element to yield, from 0 to 3.
    int index;
};

void iterator_dealloc(PyObject* o) {
    // Py_XDECREF is used because vector is already null once the iteration has ended.
    Py_XDECREF(reinterpret_cast<Vector3Iterator*>(o)->vector);
    generic_dealloc(o);
}

PyObject* iterator_next(PyObject* o) {
    auto* it = reinterpret_cast<Vector3Iterator*>(o);
    // Returning nullptr with no exception set ends iteration, and a cleared vector keeps it ended
    // on later calls.
    if (!it->vector) return nullptr;
    if (it->index >= 3) {
        Py_CLEAR(it->vector);
        return nullptr;
    }
    SharedBorrow s = borrow(it->vector, g_vector3_binding);
    if (!s) return nullptr;
    // Each element is read when reached, so an assignment made before that point is seen by the
    // iterator.
    Quantity q = vector3_value(it->vector).e[it->index++];
    s.release();
    return quantity_to_py(q);
}

PyTypeObject* g_iterator_type = nullptr;

PyTypeObject* iterator_type() {
    static PyType_Slot slots[] = {
        {Py_tp_iter, reinterpret_cast<void*>(&PyObject_SelfIter)},
        {Py_tp_iternext, reinterpret_cast<void*>(&unary_entry<&iterator_next>)},
        {Py_tp_dealloc, reinterpret_cast<void*>(&iterator_dealloc)},
        {0, nullptr},
    };
    // The type cannot be instantiated from Python; iterators are made only by iter below.
    static PyType_Spec spec{"builtins.Vector3Iterator", static_cast<int>(sizeof(Vector3Iterator)), 0,
                            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    return internal_type(spec, g_iterator_type);
}

PyObject* iter(PyObject* self) {
    // The iterator comes from a separate internal type that iterator_type builds from its static
    // spec.
    PyObject* o = allocate(iterator_type());
    if (!o) result_failed();
    auto* it = reinterpret_cast<Vector3Iterator*>(o);
    // The iterator keeps self alive with a strong reference until the iteration ends or the
    // iterator is freed.
    it->vector = Py_NewRef(self);
    it->index = 0;
    return o;
}

// ---- the class ----------------------------------------------------------------------------------

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

// zero, x, y and z are static factories of plain unit-free vectors; from_list and from_array are
// static constructors; the rest act on an instance.
const MethodSpec kMethods[] = {
    {"zero", as_cfunction(&noargs_entry<&zero>), METH_STATIC | METH_NOARGS, "zero()"},
    {"x", as_cfunction(&noargs_entry<&unit_x>), METH_STATIC | METH_NOARGS, "x()"},
    {"y", as_cfunction(&noargs_entry<&unit_y>), METH_STATIC | METH_NOARGS, "y()"},
    {"z", as_cfunction(&noargs_entry<&unit_z>), METH_STATIC | METH_NOARGS, "z()"},
    {"to_list", as_cfunction(&noargs_entry<&to_list>), METH_NOARGS, "to_list($self)"},
    {"from_list", as_cfunction(&fast_entry<&from_list>), METH_STATIC | kFast, "from_list(lst, unit=None)"},
    {"from_array", as_cfunction(&fast_entry<&from_array>), METH_STATIC | kFast, "from_array(array, unit=None)"},
    {"to_array", as_cfunction(&fast_entry<&to_array>), kFast, "to_array($self, unit=None)"},
    {"norm", as_cfunction(&noargs_entry<&norm>), METH_NOARGS, "norm($self)"},
    {"to_unit_vector", as_cfunction(&noargs_entry<&to_unit_vector>), METH_NOARGS, "to_unit_vector($self)"},
    {"dot_vec", as_cfunction(&fast_entry<&dot_vec>), kFast, "dot_vec($self, other)"},
    {"cross", as_cfunction(&fast_entry<&cross>), kFast, "cross($self, other)"},
};

// The comparison slot sits in its own block that carries no methods, ahead of the main block in
// kBlocks.
const PyType_Slot kIntrinsicSlots[] = {
    {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_entry<&richcompare>)},
};

const PyType_Slot kSlots[] = {
    New::slot(),
    {Py_mp_subscript, reinterpret_cast<void*>(&binary_entry<&get_item>)},
    {Py_tp_repr, reinterpret_cast<void*>(&unary_entry<&repr>)},
    {Py_tp_str, reinterpret_cast<void*>(&unary_entry<&repr>)},
    {Py_mp_ass_subscript, reinterpret_cast<void*>(&ass_entry<&set_item>)},
    {Py_nb_add, reinterpret_cast<void*>(&binary_entry<&aligned<&vector3_add>>)},
    {Py_nb_subtract, reinterpret_cast<void*>(&binary_entry<&aligned<&vector3_sub>>)},
    {Py_nb_multiply, reinterpret_cast<void*>(&binary_entry<&multiply>)},
    {Py_nb_true_divide, reinterpret_cast<void*>(&binary_entry<&true_divide>)},
    // Iteration yields x, y, z and stops (without it the interpreter's
    // fallback would ask for index 3 and meet the index ValueError).
    {Py_tp_iter, reinterpret_cast<void*>(&unary_entry<&iter>)},
};

const ItemBlock kBlocks[] = {
    {nullptr, 0, kIntrinsicSlots, static_cast<int>(std::size(kIntrinsicSlots))},
    {kMethods, static_cast<int>(std::size(kMethods)), kSlots, static_cast<int>(std::size(kSlots))},
};

// Released objects go back to the free list, which new_vector3_of_type draws on.
void dealloc(PyObject* o) { g_free_list.release(o); }

int add_vector3(PyObject* module) { return add_to_module(g_vector3_binding, module); }

// The initializer runs at load time and sets g_add_vector3, which the module body calls before
// registering the other classes.
[[maybe_unused]] const bool registered = [] {
    g_add_vector3 = &add_vector3;
    return true;
}();

}  // namespace

// Object size, constructor signature text, the two item blocks, dealloc and the vectorcall
// constructor make up the class description used by add_to_module.
ClassBinding g_vector3_binding{"Vector3", static_cast<int>(sizeof(Vector3Object)),
                               "(x, y, z, unit=None)", kBlocks,
                               static_cast<int>(std::size(kBlocks)), nullptr,
                               0, nullptr,
                               &dealloc, &New::vectorcall};

// Unlike new_vector3_of_type, this reports an allocation failure through result_failed.
PyObject* new_vector3(const Vector3& v) {
    PyObject* o = new_vector3_of_type(vector3_type(), v);
    if (!o) result_failed();
    return o;
}

// The type is checked first, then the object must not be mutably borrowed; only then is its value
// copied to out.
bool extract_vector3(PyObject* o, Vector3* out) {
    if (!is_instance(o, vector3_type())) {
        raise_downcast(o, "Vector3");
        return false;
    }
    if (!check_not_mutably_borrowed(o)) return false;
    *out = vector3_value(o);
    return true;
}

}  // namespace mensorium
