// What the Python classes Vector3 and Matrix3 share: the object layout of
// Vector3 and its per-class functions (Matrix3 takes and gives rows and
// columns as Vector3 objects), the reading of `unit` arguments, numbers and
// indices, and the common error texts.
#pragma once

#include "convert.hpp"
#include "linalg/vector3.hpp"

namespace mensorium {

// ---- Vector3 objects -------------------------------------------------------------

struct Vector3Object {
    PyObject_HEAD
    Vector3 value;
    int64_t borrow_flag;
};
static_assert(sizeof(Vector3Object) == 96);

extern ClassBinding g_vector3_binding;

inline PyTypeObject* vector3_type() { return type_object(g_vector3_binding); }
inline Vector3& vector3_value(PyObject* o) { return reinterpret_cast<Vector3Object*>(o)->value; }

// A new Vector3 holding v; a failed creation is an internal failure.
PyObject* new_vector3(const Vector3& v);
// Copies the value of a Vector3 argument without keeping a borrow.  False
// with the downcast TypeError or RuntimeError "Already mutably borrowed"
// pending.
bool extract_vector3(PyObject* o, Vector3* out);

// ---- argument reading -------------------------------------------------------------

// The `unit` argument: absent or None is the no-unit kind; anything that is
// not a unit object raises ValueError "Cannot interpret given value as
// Quantity".  False with the error pending.
inline bool has_unit(PyObject* unit) { return unit && unit != Py_None; }
inline bool read_unit_arg(PyObject* unit, QuantityUnit* out) {
    if (!has_unit(unit)) {
        *out = {Kind::Float, 0};
        return true;
    }
    ReadStatus s = unit_from_py(unit, out);
    if (s == ReadStatus::Ok) [[likely]]
        return true;
    raise_read_error(s);
    return false;
}

// Reads an object as a 64-bit float.  NotQuantity: the conversion failed and
// its error has been dropped (the caller raises its own text); Error: an
// error that must pass unchanged is pending.
ReadStatus read_number(PyObject* o, double* out);

// A list argument: the argument error for `name` when it is not a list.
// False with the error pending.
inline bool check_list_arg(PyObject* o, const char* name) {
    if (PyList_Check(o)) return true;
    raise_downcast(o, "list");
    argument_error(name);
    return false;
}

// An index argument (an int, or an object with __index__): a TypeError
// becomes the argument error for `name`, other errors pass unchanged.
inline bool read_index(PyObject* o, const char* name, uint64_t* out) {
    if (read_u64(o, out)) return true;
    argument_error(name);
    return false;
}

// ---- errors and results ------------------------------------------------------------

inline constexpr const char* kIndexRange = "Index must be 0, 1 or 2";
inline constexpr const char* kListLength = "List must contain exactly 3 elements";
inline constexpr const char* kSameQuantity = "The passed values must be of the same quantity.";
inline constexpr const char* kCantDelete = "can't delete item";

// Raise ValueError / NotImplementedError with a text; return nullptr.
PyObject* value_error(const char* text);
PyObject* not_implemented_error(const char* text);

// A new list of n empty slots (filled with PyList_SET_ITEM by the caller).
PyObject* new_list(Py_ssize_t n, std::source_location loc = std::source_location::current());

}  // namespace mensorium
