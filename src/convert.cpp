// Conversions between Python objects and quantities.
#include "convert.hpp"

namespace mensorium {

// Indexed by kind value, and the scans below start at index 1, so index 0 is never read by them;
// kind 0 is also the value TypeTable::find returns for an unknown type.
KindBinding g_kind_bindings[kKindCount];
PyTypeObject* g_quantity_types[kKindCount] = {};
PyTypeObject* g_unit_types[kKindCount] = {};
TypeTable g_quantity_kinds;
TypeTable g_unit_kinds;
// Shared by the quantity objects of every class; new_quantity_of_type takes its objects from here.
FreeList<kQuantityFreeListSize> g_quantity_free_list;

namespace {

// Drops the pending error of a failed number conversion; false when the
// error must pass through unchanged instead.
bool drop_conversion_error() {
    // check_error runs before the fatal test, which decides whether the error may be cleared.
    check_error();
    if (pending_error_is_fatal()) return false;
    PyErr_Clear();
    return true;
}

}  // namespace

void TypeTable::insert(PyTypeObject* t, Kind k) {
    // Linear probing wraps around through the mask: from slot 63 the next slot is (63 + 1) & 63 =
    // 0. A type that is inserted again keeps its slot and only gets its kind overwritten.
    size_t h = slot(t);
    while (keys_[h] && keys_[h] != t) h = (h + 1) & (kSlots - 1);
    keys_[h] = t;
    kinds_[h] = static_cast<uint8_t>(k);
}

void register_quantity_type(Kind k, PyTypeObject* t) {
    g_quantity_types[static_cast<int>(k)] = t;
    g_quantity_kinds.insert(t, k);
}

void register_unit_type(Kind k, PyTypeObject* t) {
    g_unit_types[static_cast<int>(k)] = t;
    g_unit_kinds.insert(t, k);
}

ReadStatus quantity_from_py_general(PyObject* obj, Quantity* out) {
    if (PyFloat_CheckExact(obj)) {
        *out = {Kind::Float, PyFloat_AS_DOUBLE(obj), 0};
        return ReadStatus::Ok;
    }
    // An object of one of the quantity classes converts to no number (they
    // have no number conversions), so it can be recognised first.
    if (int k = g_quantity_kinds.find(Py_TYPE(obj))) {
        // A failed borrow check does not pass its error on: the error is cleared and the object
        // counts as no quantity.
        if (!check_not_mutably_borrowed(obj)) {
            PyErr_Clear();
            return ReadStatus::NotQuantity;
        }
        auto* q = reinterpret_cast<QuantityObject*>(obj);
        *out = {static_cast<Kind>(k), q->multiplier, q->power};
        return ReadStatus::Ok;
    }
    // 1. A 64-bit float.
    double v = PyFloat_AsDouble(obj);
    // A result of -1.0 is a real value unless an error is pending as well; only the pair of the
    // two means the conversion failed.
    if (!(v == -1.0 && PyErr_Occurred())) {
        *out = {Kind::Float, v, 0};
        return ReadStatus::Ok;
    }
    // A fatal pending error, such as KeyboardInterrupt, stops the reader at once with Error
    // instead of moving on to the next conversion.
    if (!drop_conversion_error()) return ReadStatus::Error;
    // 2. A 32-bit float.
    v = PyFloat_AsDouble(obj);
    if (!(v == -1.0 && PyErr_Occurred())) {
        *out = {Kind::Float, static_cast<double>(static_cast<float>(v)), 0};
        return ReadStatus::Ok;
    }
    if (!drop_conversion_error()) return ReadStatus::Error;
    // 3. A 32-bit integer.
    long n = PyLong_AsLong(obj);
    if (!(n == -1 && PyErr_Occurred())) {
        // An integer that is read but lies outside 32 bits, such as 2^40, skips this step. Step 4
        // then reads it again and returns it as 1099511627776.0.
        if (n >= INT32_MIN && n <= INT32_MAX) {
            *out = {Kind::Float, static_cast<double>(n), 0};
            return ReadStatus::Ok;
        }
    } else if (!drop_conversion_error()) {
        return ReadStatus::Error;
    }
    // 4. A 64-bit integer.
    n = PyLong_AsLong(obj);
    if (!(n == -1 && PyErr_Occurred())) {
        *out = {Kind::Float, static_cast<double>(n), 0};
        return ReadStatus::Ok;
    }
    if (!drop_conversion_error()) return ReadStatus::Error;
    // 5. The quantity classes in kind order (subtypes included).
    for (int k = 1; k < kKindCount; ++k) {
        ClassBinding* c = g_kind_bindings[k].quantity;
        if (!c) continue;
        PyTypeObject* t = type_object(*c);
        if (!is_instance(obj, t)) continue;
        if (borrow_flag(obj) == -1) continue;
        auto* q = reinterpret_cast<QuantityObject*>(obj);
        *out = {static_cast<Kind>(k), q->multiplier, q->power};
        return ReadStatus::Ok;
    }
    return ReadStatus::NotQuantity;
}

ReadStatus unit_from_py_general(PyObject* obj, QuantityUnit* out) {
    PyTypeObject* type = Py_TYPE(obj);
    // Pass 0 matches exact types among the registered type objects. Pass 1 takes each binding's
    // type object and matches by instance, which covers kinds not registered yet.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 1; k < kKindCount; ++k) {
            const KindBinding& b = g_kind_bindings[k];
            if (!b.unit) continue;
            PyTypeObject* t = pass == 0 ? g_unit_types[k] : type_object(*b.unit);
            if (!t || (pass == 0 ? type != t : !is_instance(obj, t))) continue;
            if (borrow_flag(obj) == -1) continue;
            // A single-variant enumeration has no variant field in its object layout, so it reads
            // as variant 0.
            uint8_t variant = b.single_unit ? 0 : reinterpret_cast<UnitObject*>(obj)->variant;
            *out = {static_cast<Kind>(k), variant};
            return ReadStatus::Ok;
        }
    }
    return ReadStatus::NotQuantity;
}

PyObject* raise_read_error(ReadStatus s) {
    // For Error the exception is already pending and is left as it is.
    if (s == ReadStatus::NotQuantity) PyErr_SetString(PyExc_ValueError, kNotAQuantity);
    return nullptr;
}

void result_failed_at(SourcePlace place) {
    // "a result held an error: " and the repr of the pending error, or
    // "MemoryError" where memory is too short even for that.
    PyObject* exc = PyErr_GetRaisedException();
    PyObject* repr = exc ? PyObject_Repr(exc) : nullptr;
    PyObject* message = repr ? PyUnicode_FromFormat("a result held an error: %U", repr) : nullptr;
    // Clears any error left by the repr or the formatting, after the original exception has been
    // taken out.
    PyErr_Clear();
    Py_XDECREF(repr);
    Py_XDECREF(exc);
    if (message) fail_at(message, place);
    fail_at("a result held an error: MemoryError", place);
}

void result_failed(std::source_location loc) { result_failed_at(place_of(loc)); }

PyObject* new_quantity_unregistered(Kind k, double m, int32_t p) {
    const KindBinding& b = g_kind_bindings[static_cast<int>(k)];
    if (!b.quantity) fail((MessageText() << "no class for " << kind_name(k)).c_str());
    PyObject* o = new_quantity_of_type(type_object(*b.quantity), m, p);
    // The failure is reported at the place where the class is defined, not at the caller's place.
    if (!o) result_failed_at(b.place);
    return o;
}

}  // namespace mensorium
