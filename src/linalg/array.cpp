// The layer over NumPy's C interface.  The interface table is looked up in
// the `_ARRAY_API` capsule on the first array conversion; the module is
// compiled against NumPy 2 headers but asks only for the 1.22 feature
// level, so the same binary runs with NumPy 1.x and 2.x.
#include "linalg/array.hpp"

#include "linalg/linalg_py.hpp"

#include <cstring>
#include <new>

#define NPY_NO_DEPRECATED_API NPY_1_22_API_VERSION
#define NPY_TARGET_VERSION NPY_1_22_API_VERSION
// The table pointer is the module's own (below); NumPy's import_array is
// never used.
#define NO_IMPORT_ARRAY
#include <numpy/arrayobject.h>

void** PyArray_API = nullptr;
int PyArray_RUNTIME_VERSION = 0;

namespace mensorium {

namespace {


// Kept for the life of the process once NumPy is loaded.
PyObject* g_multiarray = nullptr;
PyArray_Descr* g_float64 = nullptr;

// Turns the pending error into ImportError `message` caused by it; an error
// that must not be swallowed stays as it is.  Returns false.
bool import_error(const char* message) {
    check_error();
    if (pending_error_is_fatal()) return false;
    PyObject* cause = PyErr_GetRaisedException();
    PyErr_SetString(PyExc_ImportError, message);
    PyObject* exc = PyErr_GetRaisedException();
    PyException_SetCause(exc, cause);  // steals cause
    PyErr_SetRaisedException(exc);
    return false;
}

bool import_error_text(const char* message) {
    PyErr_SetString(PyExc_ImportError, message);
    return false;
}

// The module that carries `_ARRAY_API`: numpy._core.multiarray from NumPy 2
// on, numpy.core.multiarray before.
const char* multiarray_name(PyObject* numpy, bool* ok) {
    *ok = false;
    Ref version(PyObject_GetAttrString(numpy, "__version__"));
    if (!version) return nullptr;
    Ref lib(PyObject_GetAttrString(numpy, "lib"));
    if (!lib) return nullptr;
    Ref numpy_version(PyObject_GetAttrString(lib.get(), "NumpyVersion"));
    if (!numpy_version) return nullptr;
    Ref parsed(PyObject_CallOneArg(numpy_version.get(), version.get()));
    if (!parsed) return nullptr;
    Ref major(PyObject_GetAttrString(parsed.get(), "major"));
    if (!major) return nullptr;
    long m = PyLong_AsLong(major.get());
    if (m == -1 && PyErr_Occurred()) return nullptr;
    *ok = true;
    return m >= 2 ? "numpy._core.multiarray" : "numpy.core.multiarray";
}

bool load_table() {
    Ref numpy(PyImport_ImportModule("numpy"));
    if (!numpy) return import_error("NumPy is needed for conversions between arrays and Vector3 or Matrix3, "
                                    "but it could not be imported");
    bool ok;
    const char* name = multiarray_name(numpy.get(), &ok);
    if (!ok) return import_error("could not determine the version of NumPy");
    Ref multiarray(PyImport_ImportModule(name));
    if (!multiarray) return import_error((MessageText() << "could not import " << name).c_str());
    Ref capsule(PyObject_GetAttrString(multiarray.get(), "_ARRAY_API"));
    if (!capsule) return import_error((MessageText() << "could not find NumPy's C interface in " << name).c_str());
    if (!PyCapsule_CheckExact(capsule.get()))
        return import_error_text((MessageText() << name << "._ARRAY_API is not a capsule").c_str());
    void** table = static_cast<void**>(PyCapsule_GetPointer(capsule.get(), nullptr));
    if (!table) return import_error((MessageText() << name << "._ARRAY_API holds no C interface").c_str());

    // The checks read the table through the interface macros; the pointer
    // stays set only when they pass.  No Python code runs in between.
    PyArray_API = table;
    unsigned abi = PyArray_GetNDArrayCVersion();
    unsigned feature = PyArray_GetNDArrayCFeatureVersion();
    if (abi > NPY_VERSION || feature < NPY_FEATURE_VERSION) {
        PyArray_API = nullptr;
        PyErr_Format(PyExc_ImportError,
                     "the installed NumPy (C ABI 0x%x, C API 0x%x) cannot be used: mensorium needs C ABI at most "
                     "0x%x and C API at least 0x%x",
                     abi, feature, static_cast<unsigned>(NPY_VERSION), static_cast<unsigned>(NPY_FEATURE_VERSION));
        return false;
    }
    PyArray_RUNTIME_VERSION = static_cast<int>(feature);
    g_float64 = PyArray_DescrFromType(NPY_FLOAT64);
    if (!g_float64) {
        PyArray_API = nullptr;
        return import_error("NumPy has no float64 dtype");
    }
    g_multiarray = multiarray.release();
    g_numpy_loaded = true;
    return true;
}

// ---- the owner of an output array's buffer ------------------------------------------

// An output array's values live inside this object, which the array holds
// as its base: one allocation for buffer and owner, freed with the array.
struct ArrayBuffer {
    PyObject_HEAD
    double values[9];
};

PyTypeObject* g_buffer_type = nullptr;

// Released owners, kept for the next output arrays: every output array
// makes one, and most are dropped soon after.
FreeList<128> g_buffer_free_list;

void buffer_dealloc(PyObject* o) { g_buffer_free_list.release(o); }

PyTypeObject* buffer_type() {
    static PyType_Slot slots[] = {
        {Py_tp_doc, const_cast<char*>("Storage of an array returned by mensorium.")},
        {Py_tp_dealloc, reinterpret_cast<void*>(&buffer_dealloc)},
        {0, nullptr},
    };
    static PyType_Spec spec{"mensorium.ArrayBuffer", static_cast<int>(sizeof(ArrayBuffer)), 0,
                            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    return internal_type(spec, g_buffer_type);
}

// A C-ordered array: without explicit strides NumPy computes the C-order
// strides and the contiguity flags itself.  The count is a constant, so that
// the copy is a few moves (a copy of variable length becomes a string
// instruction with a slow start).
template <int Count>
PyObject* new_f64_array(const double* values, int ndim, npy_intp* dims) {
    PyObject* owner = g_buffer_free_list.allocate(buffer_type());
    if (!owner) result_failed();
    double* data = reinterpret_cast<ArrayBuffer*>(owner)->values;
    std::memcpy(data, values, sizeof(double) * Count);
    Py_INCREF(g_float64);  // taken by the array
    PyObject* array = PyArray_NewFromDescr(&PyArray_Type, g_float64, ndim, dims, nullptr, data, NPY_ARRAY_CARRAY,
                                           nullptr);
    if (!array) {
        Py_DECREF(owner);
        result_failed();
    }
    // Takes the owner's reference, also when it fails.
    if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject*>(array), owner) < 0) {
        Py_DECREF(array);
        result_failed();
    }
    return array;
}

PyArrayObject* as_array(PyObject* o) { return reinterpret_cast<PyArrayObject*>(o); }

}  // namespace

// ---- loading and checks -------------------------------------------------------------

bool g_numpy_loaded = false;

bool load_numpy_table() { return load_table(); }

bool check_array_arg(PyObject* obj, int ndim) {
    switch (check_f64_array(obj, ndim)) {
        case ArrayCheck::Yes: return true;
        case ArrayCheck::Error: return false;
        case ArrayCheck::No: break;
    }
    raise_downcast(obj, ndim == 1 ? "1-dimensional float64 ndarray" : "2-dimensional float64 ndarray");
    argument_error("array");
    return false;
}

ArrayCheck check_f64_array(PyObject* obj, int ndim) {
    if (!load_numpy()) return ArrayCheck::Error;
    if (!PyArray_Check(obj) || PyArray_NDIM(as_array(obj)) != ndim) return ArrayCheck::No;
    bool equivalent = PyArray_EquivTypes(PyArray_DESCR(as_array(obj)), g_float64);
    if (PyErr_Occurred()) {
        check_error();
        if (pending_error_is_fatal()) return ArrayCheck::Error;
        PyErr_Clear();
        return ArrayCheck::No;
    }
    return equivalent ? ArrayCheck::Yes : ArrayCheck::No;
}

// ---- read borrows ---------------------------------------------------------------------

bool ArrayReadBorrow::acquire(PyObject* array) {
    PyArrayObject* a = as_array(array);
    // The key is the object that owns the memory: the end of the chain of
    // array bases (a view shares the key of the array it looks into).
    PyObject* owner = array;
    while (PyObject* base = PyArray_BASE(as_array(owner))) {
        owner = base;
        if (!PyArray_Check(base)) break;
    }
    // The bytes the array can reach: from the lowest to the highest element
    // address, negative strides included.  Computed in 128 bits, since
    // arbitrary strides can be given to a view.
    const int nd = PyArray_NDIM(a);
    const npy_intp* dims = PyArray_DIMS(a);
    const npy_intp* strides = PyArray_STRIDES(a);
    __int128 low = 0, high = 0;
    bool empty = false;
    for (int d = 0; d < nd; ++d) {
        if (dims[d] == 0) empty = true;
        __int128 reach = static_cast<__int128>(dims[d] - 1) * strides[d];
        if (reach < 0) low += reach;
        else high += reach;
    }
    uintptr_t data = reinterpret_cast<uintptr_t>(PyArray_DATA(a));
    ArrayRegion region{owner, data, data};
    if (!empty) {
        region.start = data + static_cast<uintptr_t>(low);
        region.end = data + static_cast<uintptr_t>(high) + sizeof(double);
    }
    bool acquired;
    try {
        acquired = array_borrows().acquire(region, BorrowMode::Read);
    } catch (const std::bad_alloc&) {
        fail("out of memory");
    }
    if (!acquired) {
        PyErr_SetString(PyExc_RuntimeError, "The array cannot be read: it is mutably borrowed");
        return false;
    }
    region_ = region;
    held_ = true;
    return true;
}

// ---- reading -----------------------------------------------------------------------------

ArrayLayout array_layout(PyObject* array, int64_t count) {
    PyArrayObject* a = as_array(array);
    bool contiguous = PyArray_FLAGS(a) & (NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_F_CONTIGUOUS);
    int64_t n = 1;
    bool overflow = false;
    for (int d = 0; d < PyArray_NDIM(a); ++d) overflow |= __builtin_mul_overflow(n, PyArray_DIMS(a)[d], &n);
    return {contiguous, !overflow && n == count};
}

void read_f64_values(PyObject* array, double* out, int count) {
    PyArrayObject* a = as_array(array);
    const char* data = static_cast<const char*>(PyArray_DATA(a));
    const npy_intp* strides = PyArray_STRIDES(a);
    // Index order through the strides: for a C-ordered array this is memory
    // order, and an F-ordered array comes out the same way as its C-ordered
    // copy would.  memcpy, since the data may be unaligned.
    if (PyArray_NDIM(a) == 1) {
        for (int k = 0; k < count; ++k) std::memcpy(&out[k], data + k * strides[0], sizeof(double));
        return;
    }
    const npy_intp columns = PyArray_DIMS(a)[1];
    for (int k = 0; k < count; ++k) {
        npy_intp i = k / columns, j = k % columns;
        std::memcpy(&out[k], data + i * strides[0] + j * strides[1], sizeof(double));
    }
}

// ---- writing -------------------------------------------------------------------------------

PyObject* new_f64_array_3(const double* values) {
    npy_intp dims[1] = {3};
    return new_f64_array<3>(values, 1, dims);
}

PyObject* new_f64_array_3x3(const double* values) {
    npy_intp dims[2] = {3, 3};
    return new_f64_array<9>(values, 2, dims);
}

}  // namespace mensorium
