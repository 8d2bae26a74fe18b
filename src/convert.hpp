// Conversions between Python objects and quantities: reading any number or
// quantity object into a Quantity, any unit object into a QuantityUnit, and
// making the Python object for a Quantity.
#pragma once

#include "binding.hpp"
#include "quantity.hpp"

namespace mensorium {

// The object of every quantity class: the value, then the borrow flag.
struct QuantityObject {
    PyObject_HEAD
    double multiplier;
    int32_t power;
    int64_t borrow_flag;
};
static_assert(sizeof(QuantityObject) == 40);

// The object of a unit enumeration with several variants.
struct UnitObject {
    PyObject_HEAD
    uint8_t variant;
    int64_t borrow_flag;
};
static_assert(sizeof(UnitObject) == 32);

// The object of a single-variant unit enumeration: no index at all.
struct SingleUnitObject {
    PyObject_HEAD
    int64_t borrow_flag;
};
static_assert(sizeof(SingleUnitObject) == 24);

// What the module knows of each kind's classes; filled at load time by the
// class files.
struct KindBinding {
    ClassBinding* quantity = nullptr;
    ClassBinding* unit = nullptr;
    bool single_unit = false;
    SourcePlace place{};  // the class's file and the line where it is defined
};
extern KindBinding g_kind_bindings[kKindCount];

// Type objects of the quantity classes and of the unit enumerations by
// kind, filled as they are registered (null before).
extern PyTypeObject* g_quantity_types[kKindCount];
extern PyTypeObject* g_unit_types[kKindCount];

// An open-addressing table from the module's own type objects to their
// kinds, so that recognising an operand's class is one hash and usually
// one comparison instead of a scan of all classes.
class TypeTable {
public:
    // The kind of type t, or 0 when t is not in the table.
    int find(PyTypeObject* t) const {
        for (size_t h = slot(t); keys_[h]; h = (h + 1) & (kSlots - 1))
            if (keys_[h] == t) return kinds_[h];
        return 0;
    }
    void insert(PyTypeObject* t, Kind k);

private:
    static constexpr size_t kSlots = 64;  // a power of two, twice the number of kinds
    static size_t slot(PyTypeObject* t) {
        // The high bits of a multiplicative hash: the addresses of type
        // objects share their low bits.
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(t) * 0x9E3779B97F4A7C15ull) >> 58);
    }
    static_assert(kSlots == 64, "slot() keeps six bits");
    PyTypeObject* keys_[kSlots] = {};
    uint8_t kinds_[kSlots] = {};
};
extern TypeTable g_quantity_kinds;  // the quantity classes
extern TypeTable g_unit_kinds;      // the unit enumerations

// Records the type object of kind k's class, or of its unit enumeration,
// once it is made.
void register_quantity_type(Kind k, PyTypeObject* t);
void register_unit_type(Kind k, PyTypeObject* t);

enum class ReadStatus { Ok, NotQuantity, Error };

// Reads any number or quantity object: the general reader, which tries the
// conversions in their fixed order.
ReadStatus quantity_from_py_general(PyObject* obj, Quantity* out);

// Reads a number or quantity object.  NotQuantity: the caller raises
// ValueError "Cannot interpret given value as Quantity"; Error: an
// exception that must not be swallowed (KeyboardInterrupt, MemoryError...)
// is pending.  The two common operands are read here directly, with the
// result the general reader gives them: an exact float, and an object of
// one of the module's quantity classes that is not exclusively borrowed.
// Everything else (other numbers and their conversion hooks, borrowed
// objects) goes to the general reader.
inline ReadStatus quantity_from_py(PyObject* obj, Quantity* out) {
    if (PyFloat_CheckExact(obj)) {
        *out = {Kind::Float, PyFloat_AS_DOUBLE(obj), 0};
        return ReadStatus::Ok;
    }
    if (int k = g_quantity_kinds.find(Py_TYPE(obj))) {
        auto* q = reinterpret_cast<QuantityObject*>(obj);
        if (q->borrow_flag != -1) [[likely]] {
            *out = {static_cast<Kind>(k), q->multiplier, q->power};
            return ReadStatus::Ok;
        }
    }
    return quantity_from_py_general(obj, out);
}

// Reads any unit object: the general reader, which scans the unit
// enumerations in kind order.
ReadStatus unit_from_py_general(PyObject* obj, QuantityUnit* out);

// Reads a unit object (NotQuantity for anything else).  The enumerations
// cannot be subclassed: a unit object is recognised by its type in the
// table and read here when it is not exclusively borrowed; anything else
// goes to the general reader, which gives the answer for it.
inline ReadStatus unit_from_py(PyObject* obj, QuantityUnit* out) {
    if (int k = g_unit_kinds.find(Py_TYPE(obj)); k && borrow_flag(obj) != -1) [[likely]] {
        uint8_t variant = g_kind_bindings[k].single_unit ? 0 : reinterpret_cast<UnitObject*>(obj)->variant;
        *out = {static_cast<Kind>(k), variant};
        return ReadStatus::Ok;
    }
    return unit_from_py_general(obj, out);
}

inline constexpr const char* kNotAQuantity = "Cannot interpret given value as Quantity";
inline constexpr const char* kBadUnitPair = "Cannot use given pair of quantity and unit.";

// Raises ValueError for a failed read (nothing to do for Error).  Returns
// nullptr.
PyObject* raise_read_error(ReadStatus s);

// The internal failure of a result object that could not be made: the
// pending error's text goes into the report, given for `place` (or the
// caller's place).
[[noreturn]] void result_failed_at(SourcePlace place);
[[noreturn]] void result_failed(std::source_location loc = std::source_location::current());

// A new str holding the text; an internal failure at the caller's place
// when the text could not be written for want of memory.
inline PyObject* text_to_str(const TextSink& text, std::source_location loc = std::source_location::current()) {
    if (text.failed()) fail("out of memory", loc);
    return new_str(text.data(), text.size());
}

// Released quantity objects of every class, kept for reuse: all quantity
// classes share one object size and the generic allocation, and none can
// be subclassed.
inline constexpr int kQuantityFreeListSize = 256;
extern FreeList<kQuantityFreeListSize> g_quantity_free_list;

// A new object of quantity class t (one of the module's quantity classes)
// holding (m, p), with borrow flag 0.  Null with the pending error on
// failure.
inline PyObject* new_quantity_of_type(PyTypeObject* t, double m, int32_t p) {
    PyObject* o = g_quantity_free_list.allocate(t);
    if (!o) [[unlikely]]
        return nullptr;
    auto* q = reinterpret_cast<QuantityObject*>(o);
    q->multiplier = m;
    q->power = p;
    q->borrow_flag = 0;
    return o;
}

// new_quantity for a kind whose class is not registered yet.
PyObject* new_quantity_unregistered(Kind k, double m, int32_t p);

// A new object of the quantity class of kind k holding (m, p).
inline PyObject* new_quantity(Kind k, double m, int32_t p) {
    if (PyTypeObject* t = g_quantity_types[static_cast<int>(k)]) [[likely]] {
        if (PyObject* o = new_quantity_of_type(t, m, p)) [[likely]]
            return o;
        result_failed_at(g_kind_bindings[static_cast<int>(k)].place);
    }
    return new_quantity_unregistered(k, m, p);
}

// A new Python object for q: a float, or an object of the kind's class.  A
// failed creation is an internal failure naming the class's source file.
inline PyObject* quantity_to_py(const Quantity& q) {
    if (q.kind == Kind::Float) return new_float(q.multiplier);
    return new_quantity(q.kind, q.multiplier, q.power);
}

// The value of q in unit u; false when the unit does not belong to q's kind.
inline bool quantity_in_unit(const Quantity& q, QuantityUnit u, double* out) {
    if (u.kind != q.kind) return false;
    if (q.kind == Kind::Float) {
        *out = q.multiplier;
        return true;
    }
    const KindInfo& info = *g_kind_info[static_cast<int>(q.kind)];
    *out = value_in_unit(q.multiplier, q.power, info.units[u.variant]);
    return true;
}

inline Quantity quantity_from_value(double x, QuantityUnit u) {
    if (u.kind == Kind::Float) return {Kind::Float, x, 0};
    const KindInfo& info = *g_kind_info[static_cast<int>(u.kind)];
    Pair v = value_from_unit(x, info.units[u.variant]);
    return {u.kind, v.m, v.p};
}

}  // namespace mensorium
