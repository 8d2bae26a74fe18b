// Helpers shared by the Python classes Vector3 and Matrix3.
#include "linalg/linalg_py.hpp"

namespace mensorium {

// Only an error that pending_error_is_fatal accepts stays pending; any other failure of read_f64
// is cleared, so the caller can raise a text naming the element.
ReadStatus read_number(PyObject* o, double* out) {
    if (read_f64(o, out)) return ReadStatus::Ok;
    if (pending_error_is_fatal()) return ReadStatus::Error;
    PyErr_Clear();
    return ReadStatus::NotQuantity;
}

PyObject* value_error(const char* text) {
    PyErr_SetString(PyExc_ValueError, text);
    return nullptr;
}

PyObject* not_implemented_error(const char* text) {
    PyErr_SetString(PyExc_NotImplementedError, text);
    return nullptr;
}

// On failure result_failed gets the caller's location, and the null is still returned.
PyObject* new_list(Py_ssize_t n, std::source_location loc) {
    PyObject* list = PyList_New(n);
    if (!list) result_failed(loc);
    return list;
}

}  // namespace mensorium
