// The module's layer over NumPy's C interface.  NumPy is optional at run
// time: its interface table is loaded on the first array conversion, never
// at import, and every other operation of the module works without it.
// Only array.cpp sees NumPy's headers.
#pragma once

#include "binding.hpp"
#include "linalg/array_borrows.hpp"

namespace mensorium {

// Whether NumPy's C interface table is loaded (set once it has passed its
// checks), and the loading itself.
extern bool g_numpy_loaded;
bool load_numpy_table();

// Loads NumPy's C interface table on first use (later calls return at
// once).  False with an error pending: ImportError when NumPy cannot be
// imported or its interface cannot be used, or an error that must pass
// unchanged (KeyboardInterrupt, MemoryError).
inline bool load_numpy() {
    if (g_numpy_loaded) [[likely]]
        return true;
    return load_numpy_table();
}

enum class ArrayCheck { Yes, No, Error };

// Whether obj is a NumPy array (or subclass) with exactly `ndim` dimensions
// and a dtype equivalent to float64.  Loads NumPy first; Error: load_numpy
// failed and its error is pending.
ArrayCheck check_f64_array(PyObject* obj, int ndim);

// The `array` argument of the from_array constructors: such an array, or
// the argument error for "array" naming the expected kind of array.  False
// with the error pending.
bool check_array_arg(PyObject* obj, int ndim);

// A read borrow of an input array in the table of array borrows, given back
// when the object goes out of scope.
class ArrayReadBorrow {
public:
    ArrayReadBorrow() = default;
    ArrayReadBorrow(const ArrayReadBorrow&) = delete;
    ArrayReadBorrow& operator=(const ArrayReadBorrow&) = delete;
    ~ArrayReadBorrow() {
        if (held_) array_borrows().release(region_, BorrowMode::Read);
    }

    // Registers the read borrow of `array` (a float64 array that passed
    // check_f64_array).  False with RuntimeError pending when a write borrow
    // of its memory is held.
    bool acquire(PyObject* array);

private:
    ArrayRegion region_{};
    bool held_ = false;
};

// Layout facts of an array that passed check_f64_array.
struct ArrayLayout {
    bool contiguous;  // C or F contiguous by the array's flags
    bool count_ok;    // the product of the dimensions equals the wanted count
};
ArrayLayout array_layout(PyObject* array, int64_t count);

// Copies the values of an array with `count` elements in index order (row
// by row for two dimensions), whatever its memory order and alignment.
void read_f64_values(PyObject* array, double* out, int count);

// New writeable C-ordered float64 arrays of shape (3,) and (3, 3) over a
// buffer that the module allocates and hands over to the array: the buffer
// lives inside a small owner object set as the array's base.  NumPy must be
// loaded.  A failed creation is an internal failure.
PyObject* new_f64_array_3(const double* values);
PyObject* new_f64_array_3x3(const double* values);

}  // namespace mensorium
