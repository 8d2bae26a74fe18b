// The quantity-class template and the unit-enumeration template.  A class
// file holds only data (a QuantityClassData object) and instantiates both
// templates with it through MENSORIUM_QUANTITY_CLASS.
#pragma once

#include <array>
#include <cmath>
#include <utility>

#include "convert.hpp"
#include "module.hpp"

namespace mensorium {

// A named constant: a static method returning a new object holding exactly
// (m, p).
struct Constant {
    // Name under which the constant appears as a static method of the class.
    const char* name;
    const char* signature;  // "r_e()"
    // The multiplier and power are stored as they are and handed to the new object unchanged, with
    // no unit row applied.
    double m;
    int32_t p;
};

// Everything that distinguishes one quantity class from another.
template <size_t NU, size_t NC = 0>
struct QuantityClassData {
    // Used as the index into the per-kind tables g_kind_info, g_kind_bindings and g_add_pair, so
    // each class must use a different kind.
    Kind kind;
    const char* name;       // "Distance"
    const char* unit_name;  // "DistanceUnit"
    const char* source;     // "src/quantities/distance"
    // Parallel to `units`: entry i names the variant whose unit row is units[i]; the static_assert
    // in QuantityClass checks that both have the same length.
    std::array<const char*, NU> unit_names;
    std::array<UnitRow, NU> units;
    // Copied into KindInfo, where it is added to the power before printing.
    int32_t display_offset;
    double display_divisor;  // 1.0, or the degree factor for the angle classes
    const char* symbol;
    bool blank;
    // Empty by default, so a class without constants gets no constant methods and no constant
    // blocks.
    std::array<Constant, NC> constants{};  // in class-dictionary order
    // Leaving Kind::Float here means the class has no `sqrt` method (see has_sqrt); any other kind
    // is the kind of the object that `sqrt` returns.
    Kind sqrt_result = Kind::Float;         // a class with a `sqrt` method names its result kind
};

// Unit rows from a list of input powers, with factor 1.
template <size_t N>
constexpr std::array<UnitRow, N> power_rows(const int32_t (&in)[N]) {
    // Each row gets out = -in and factor 1, so `to` undoes construction exactly; for example, in =
    // 3 gives {3, -3, 1.0}, and `to` returns 10^(p - 3) * m.
    std::array<UnitRow, N> rows{};
    for (size_t i = 0; i < N; ++i) rows[i] = {in[i], -in[i], 1.0};
    return rows;
}

// The single unit of a class with one unit: power 0, factor 1.
inline constexpr std::array<UnitRow, 1> kSingleUnit = {UnitRow{0, 0, 1.0}};

// Units of the angle classes: the radian (factor 1) and the degree.
inline constexpr std::array<UnitRow, 2> kAngleUnits = {UnitRow{0, 0, 1.0}, UnitRow{0, 0, kDegree}};

namespace detail {

// Constexpr so that the lengths of the names are known when the repr table is built at compile
// time.
constexpr size_t cstrlen(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The repr texts of an enumeration's variants ("DistanceUnit.km"), stored
// whole in one block of constant text.
template <const auto& D>
struct UnitReprs {
    static constexpr size_t count = D.unit_names.size();
    // The class's unit name plus one character for the '.' that joins it to each variant name.
    static constexpr size_t prefix = cstrlen(D.unit_name) + 1;
    // Total length of all repr texts. For "DistanceUnit" with variants "m" and "km" it is 13 + 1 +
    // 13 + 2 = 29.
    static constexpr size_t total = [] {
        size_t t = 0;
        for (const char* n : D.unit_names) t += prefix + cstrlen(n);
        return t;
    }();
    struct Table {
        // One more char than the texts need; it stays zero from value-initialisation.
        std::array<char, total + 1> text{};
        // count + 1 offsets, so that text i runs from offset[i] up to offset[i + 1]. In the
        // example above the offsets are 0, 14 and 29.
        std::array<uint16_t, count + 1> offset{};
    };
    static constexpr Table table = [] {
        Table t{};
        size_t pos = 0;
        for (size_t i = 0; i < count; ++i) {
            // Offsets are stored as 16-bit values, so the cast narrows the position to uint16_t.
            t.offset[i] = static_cast<uint16_t>(pos);
            for (const char* c = D.unit_name; *c; ++c) t.text[pos++] = *c;
            t.text[pos++] = '.';
            for (const char* c = D.unit_names[i]; *c; ++c) t.text[pos++] = *c;
        }
        // The final offset marks the end of the last text and gives that text its length.
        t.offset[count] = static_cast<uint16_t>(pos);
        return t;
    }();
};

}  // namespace detail

// D is a reference to a QuantityClassData object that is usable at compile time, so every member
// below can be computed from it as a constant.
template <const auto& D>
struct QuantityClass {
    static constexpr size_t unit_count = D.units.size();
    static constexpr bool single_unit = unit_count == 1;
    static constexpr size_t constant_count = D.constants.size();
    // A class has a `sqrt` method only when its data names a result kind other than Kind::Float.
    static constexpr bool has_sqrt = D.sqrt_result != Kind::Float;
    static_assert(D.unit_names.size() == D.units.size());

    // The core's view of this class; register_kind stores a pointer to it in g_kind_info.
    static constexpr KindInfo info{D.kind,   D.name, D.units.data(), static_cast<uint8_t>(unit_count), D.display_offset,
                                   D.display_divisor, D.symbol, D.blank};

    // Defined after the class body: the type binding of the quantity class and that of its unit
    // enumeration.
    static ClassBinding binding;
    static ClassBinding unit_binding;

    // ---- per-class binding functions -------------------------------------------------

    static PyTypeObject* type() { return type_object(binding); }
    static PyTypeObject* unit_type() { return type_object(unit_binding); }

    // Builds an object of this class's kind, not of a subclass; construct uses
    // new_quantity_of_type to keep the requested type.
    static PyObject* new_object(double m, int32_t p) { return new_quantity(D.kind, m, p); }

    // Unchecked cast; every caller first checks the type, either directly or through can_borrow,
    // borrow or extract.
    static QuantityObject* as_quantity(PyObject* o) { return reinterpret_cast<QuantityObject*>(o); }

    // Type check and borrow check of a shared borrow, without raising: the
    // slots that answer NotImplemented never build an error.
    static bool can_borrow(PyObject* o, PyTypeObject* t) { return is_instance(o, t) && borrow_flag(o) != -1; }

    // Copies a value out of an argument of this class.  False with the
    // downcast TypeError or the borrow RuntimeError pending.
    static bool extract(PyObject* o, Pair* out) {
        // A value of another class, even one with the same powers, is refused with the downcast
        // error naming this class.
        if (!is_instance(o, type())) {
            raise_downcast(o, D.name);
            return false;
        }
        // Copies of the fields are taken only after the mutable-borrow check has passed.
        if (!check_not_mutably_borrowed(o)) return false;
        *out = {as_quantity(o)->multiplier, as_quantity(o)->power};
        return true;
    }

    // Reads the variant index of a unit argument of this class.
    static bool extract_unit(PyObject* o, int* index) {
        // Only a variant of this class's own enumeration is accepted as a unit.
        if (!is_instance(o, unit_type())) {
            raise_downcast(o, D.unit_name);
            return false;
        }
        if (!check_not_mutably_borrowed(o)) return false;
        // An object of a one-unit enumeration has no variant field, so the index is always 0.
        if constexpr (single_unit) *index = 0;
        else *index = reinterpret_cast<UnitObject*>(o)->variant;
        return true;
    }

    // Value in unit `index`: 10^(power + out) * (multiplier / factor).
    static double in_unit(double m, int32_t p, int index) { return value_in_unit(m, p, D.units[index]); }

    // ---- construction -------------------------------------------------------------------

    static constexpr const char* kNewNames[] = {"value", "unit"};
    // Both argument names are used for argument binding and errors under `__new__` of the class.
    static constexpr ArgumentSpec kNewSpec{D.name, "__new__", kNewNames, 2, 2};

    // The float value is read first, then the unit, then value_from_unit applies the unit row. The
    // object is built for type t, so a subclass gets an instance of itself.
    static PyObject* construct(PyTypeObject* t, PyObject* const* a) {
        double x;
        if (!read_f64(a[0], &x)) return argument_error("value");
        int index;
        if (!extract_unit(a[1], &index)) return argument_error("unit");
        Pair v = value_from_unit(x, D.units[index]);
        return new_quantity_of_type(t, v.m, v.p);
    }

    using New = Constructor<kNewSpec, &construct>;

    // ---- methods ---------------------------------------------------------------------------

    static PyObject* zero(PyObject*) { return new_object(0.0, 0); }

    // One instantiation per constant index I; each becomes a static method that takes no
    // arguments.
    template <size_t I>
    static PyObject* constant(PyObject*) {
        return new_object(D.constants[I].m, D.constants[I].p);
    }

    static constexpr const char* kToNames[] = {"unit"};
    static constexpr ArgumentSpec kToSpec{D.name, "to", kToNames, 1, 1};

    // Holds a shared borrow on self while the unit is read and the value converted, and releases
    // it before the result float is allocated.
    static PyObject* to(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* a[1];
        if (!bind_fast(kToSpec, args, nargs, kwnames, a)) return nullptr;
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        int index;
        if (!extract_unit(a[0], &index)) return argument_error("unit");
        double r = in_unit(as_quantity(self)->multiplier, as_quantity(self)->power, index);
        s.release();
        return new_float(r);
    }

    static constexpr const char* kCloseNames[] = {"other", "threshold"};
    static constexpr ArgumentSpec kCloseAbsSpec{D.name, "close_abs", kCloseNames, 2, 2};
    static constexpr ArgumentSpec kCloseRelSpec{D.name, "close_rel", kCloseNames, 2, 2};

    // `other` must be an object of this class and is borrowed. `threshold` is also a quantity of
    // this class, not a plain float.
    static PyObject* close_abs(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* a[2];
        if (!bind_fast(kCloseAbsSpec, args, nargs, kwnames, a)) return nullptr;
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        SharedBorrow o = borrow(a[0], binding);
        if (!o) return argument_error("other");
        Pair t;
        if (!extract(a[1], &t)) return argument_error("threshold");
        const QuantityObject* x = as_quantity(self);
        const QuantityObject* y = as_quantity(a[0]);
        // The difference x - y as a pair; its absolute value is compared as a float with the
        // threshold, converted the same way. For example, 5 and 4.9 with threshold 0.2 give 0.2 >=
        // 0.1, so the result is True.
        Pair d = value_sub(x->power, y->power, x->multiplier, y->multiplier);
        bool close = scale_pow10(t.m, t.p) >= scale_pow10(std::fabs(d.m), d.p);
        return Py_NewRef(close ? Py_True : Py_False);
    }

    // Like close_abs, but the threshold is a plain float, taken relative to the mean of the two
    // values.
    static PyObject* close_rel(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* a[2];
        if (!bind_fast(kCloseRelSpec, args, nargs, kwnames, a)) return nullptr;
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        SharedBorrow o = borrow(a[0], binding);
        if (!o) return argument_error("other");
        double threshold;
        if (!read_f64(a[1], &threshold)) return argument_error("threshold");
        const QuantityObject* x = as_quantity(self);
        const QuantityObject* y = as_quantity(a[0]);
        Pair sum = value_add(x->power, y->power, x->multiplier, y->multiplier);
        Pair diff = value_sub(x->power, y->power, x->multiplier, y->multiplier);
        // The threshold is split so that its exponent joins the sum's power. For 10 and 9.9 with
        // threshold 0.01: 0.01 = 1 x 10^-2, so the tolerance is 19.9 * 0.5 * 0.01 = 0.0995 < 0.1,
        // giving False; with 0.02 the result is True.
        Split t = split_decimal(threshold);
        // Relative to the magnitude of the mean of the two values.
        double tolerance = scale_pow10((std::fabs(sum.m) * 0.5) * t.m, wrap_add(t.k, sum.p));
        double difference = scale_pow10(std::fabs(diff.m), diff.p);
        return Py_NewRef(tolerance >= difference ? Py_True : Py_False);
    }

    // Added to the type only when has_sqrt holds. The result is a new object of D.sqrt_result,
    // computed by the shared square-root rule.
    static PyObject* sqrt(PyObject* self) {
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        Pair r = sqrt_pair(as_quantity(self)->multiplier, as_quantity(self)->power);
        s.release();
        return new_quantity(D.sqrt_result, r.m, r.p);
    }

    // ---- slots ------------------------------------------------------------------------------

    static PyObject* richcompare(PyObject* a, PyObject* b, int op) {
        // Only two objects of exactly this type, or a subclass, are compared. Anything else gets
        // NotImplemented, so Python can try the other operand.
        PyTypeObject* t = type();
        // Both operands must be borrowable; the values are read at once and
        // no Python code runs before the answer, so no borrow is kept.
        if (!can_borrow(a, t) || !can_borrow(b, t)) Py_RETURN_NOTIMPLEMENTED;
        // op outside the six comparison codes is refused rather than read by the switch.
        if (op < 0 || op > 5) Py_RETURN_NOTIMPLEMENTED;
        double m1 = as_quantity(a)->multiplier, m2 = as_quantity(b)->multiplier;
        int32_t p1 = as_quantity(a)->power, p2 = as_quantity(b)->power;
        // Equality uses value_eq's relative tolerance taken from the left operand, so a == b and b
        // == a can differ when the values lie near that tolerance.
        if (op == Py_EQ || op == Py_NE)
            return Py_NewRef(value_eq(m1, p1, m2, p2) == (op == Py_EQ) ? Py_True : Py_False);
        // Ordering compares the values as floats, as `to` gives them.
        double A = scale_pow10(m1, p1);
        double B = scale_pow10(m2, p2);
        bool r = false;
        switch (op) {
            case Py_LT: r = A < B; break;
            case Py_LE: r = A <= B; break;
            case Py_GT: r = A > B; break;
            case Py_GE: r = A >= B; break;
        }
        return Py_NewRef(r ? Py_True : Py_False);
    }

    // Also installed as str: the value is shown in the display unit, rounded to three significant
    // digits, followed by the symbol.
    static PyObject* repr(PyObject* self) {
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        TextSink text;
        write_display(text, info, as_quantity(self)->multiplier, as_quantity(self)->power);
        s.release();
        return text_to_str(text);
    }

    // Only the multiplier's sign changes; the power is kept, so negation never renormalises.
    static PyObject* negative(PyObject* self) {
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        double m = -as_quantity(self)->multiplier;
        int32_t p = as_quantity(self)->power;
        s.release();
        return new_object(m, p);
    }

    // The same as negative, with fabs in place of the sign flip.
    static PyObject* absolute(PyObject* self) {
        SharedBorrow s = borrow(self, binding);
        if (!s) return nullptr;
        double m = std::fabs(as_quantity(self)->multiplier);
        int32_t p = as_quantity(self)->power;
        s.release();
        return new_object(m, p);
    }

    // Shared by + and -. Both operands must be of this class; otherwise NotImplemented lets Python
    // try the reflected method or raise TypeError. Op receives the powers first, then the
    // multipliers.
    template <Pair (*Op)(int32_t, int32_t, double, double)>
    static PyObject* aligned(PyObject* a, PyObject* b) {
        PyTypeObject* t = type();
        if (!can_borrow(a, t) || !can_borrow(b, t)) Py_RETURN_NOTIMPLEMENTED;
        SharedBorrow sa(a), sb(b);
        Pair r = Op(as_quantity(a)->power, as_quantity(b)->power, as_quantity(a)->multiplier, as_quantity(b)->multiplier);
        sa.release();
        sb.release();
        return new_object(r.m, r.p);
    }

    // Serves both a * b and, through the reflected call, number * quantity; which operand is self
    // decides the path taken.
    static PyObject* multiply(PyObject* a, PyObject* b) {
        PyTypeObject* t = type();
        if (can_borrow(a, t)) {
            // The left operand needs its borrow check only, no borrow held:
            // it is copied after the right operand is read, and nothing can
            // change a quantity object's value.  The right operand is read
            // directly when it is an exact float or a quantity object (see
            // quantity_from_py).
            Quantity right;
            // The right operand can be an exact float or a quantity of any kind; other input
            // raises the error that the read status describes.
            if (ReadStatus s = quantity_from_py(b, &right); s != ReadStatus::Ok) return raise_read_error(s);
            // The left operand is an object of this class: reading it is a copy.
            Quantity left{D.kind, as_quantity(a)->multiplier, as_quantity(a)->power};
            // If the core has no rule for (left, right), the reversed order is tried, so a product
            // rule needs to exist for only one order of the kinds.
            QuantityResult r = quantity_mul(left, right);
            if (!r.ok) r = quantity_mul(right, left);
            if (!r.ok) {
                PyErr_SetString(PyExc_ValueError, "Multiplication of given objects is not possible.");
                return nullptr;
            }
            return quantity_to_py(r.value);
        }
        // A number on the left: the interpreter calls this slot once the
        // number's own multiplication has declined.
        if (!can_borrow(b, t)) Py_RETURN_NOTIMPLEMENTED;
        // Only this path handles a non-quantity number on the left, such as 2 * q, and scales by
        // it. Quantity objects of another kind on the left were handled by their own multiply
        // slot.
        double x;
        SharedBorrow sb;
        if (PyFloat_CheckExact(a)) {
            // Reading an exact float runs no code: the right operand needs
            // no borrow.
            x = PyFloat_AS_DOUBLE(a);
        } else {
            // Held while the number's conversion hooks run.
            sb = SharedBorrow(b);
            // A failed conversion becomes NotImplemented unless the pending error is fatal, in
            // which case it propagates.
            if (!read_f64(a, &x)) {
                if (pending_error_is_fatal()) return nullptr;
                PyErr_Clear();
                Py_RETURN_NOTIMPLEMENTED;
            }
        }
        // The number is split into a decimal mantissa and exponent before it scales the pair. For
        // 2.5 * (5, 0), the split gives (2.5, 0) and the result is (12.5, 0).
        Pair r = scale_pair(as_quantity(b)->multiplier, as_quantity(b)->power, x);
        sb.release();
        return new_object(r.m, r.p);
    }

    // Only this class on the left is handled; number / quantity returns NotImplemented. Unlike
    // multiply, no reversed order is tried.
    static PyObject* true_divide(PyObject* a, PyObject* b) {
        if (!is_instance(a, type())) Py_RETURN_NOTIMPLEMENTED;
        Quantity right;
        if (ReadStatus s = quantity_from_py(b, &right); s != ReadStatus::Ok) return raise_read_error(s);
        Quantity left{D.kind, as_quantity(a)->multiplier, as_quantity(a)->power};
        QuantityResult r = quantity_div(left, right);
        if (!r.ok) {
            PyErr_SetString(PyExc_ValueError, "Division of given objects is not possible.");
            return nullptr;
        }
        return quantity_to_py(r.value);
    }

    // ---- item blocks ------------------------------------------------------------------------

    template <size_t... I>
    static std::array<MethodSpec, sizeof...(I)> constant_methods(std::index_sequence<I...>) {
        // One static, no-argument method per constant, named and documented from the class data.
        return {MethodSpec{D.constants[I].name, as_cfunction(&noargs_entry<&constant<I>>), METH_STATIC | METH_NOARGS,
                           D.constants[I].signature}...};
    }

    static inline const std::array<MethodSpec, constant_count> kConstantMethods =
        constant_methods(std::make_index_sequence<constant_count>{});

    // Used only when has_sqrt holds; make_blocks leaves it out otherwise.
    static inline const MethodSpec kSqrtMethod[] = {
        {"sqrt", as_cfunction(&noargs_entry<&sqrt>), METH_NOARGS, "sqrt($self)"}};

    // Kept in a block separate from the main slots.
    static inline const PyType_Slot kMulSlots[] = {
        {Py_nb_multiply, reinterpret_cast<void*>(&binary_entry<&multiply>)},
        {Py_nb_true_divide, reinterpret_cast<void*>(&binary_entry<&true_divide>)},
    };

    // make_blocks passes the counts 4 and 8 for this array and kMainSlots, so adding an entry
    // means changing those counts too.
    static inline const MethodSpec kMainMethods[] = {
        {"zero", as_cfunction(&noargs_entry<&zero>), METH_CLASS | METH_NOARGS, "zero($cls)"},
        {"close_abs", as_cfunction(&fast_entry<&close_abs>), METH_FASTCALL | METH_KEYWORDS,
         "close_abs($self, other, threshold)"},
        {"close_rel", as_cfunction(&fast_entry<&close_rel>), METH_FASTCALL | METH_KEYWORDS,
         "close_rel($self, other, threshold)"},
        {"to", as_cfunction(&fast_entry<&to>), METH_FASTCALL | METH_KEYWORDS, "to($self, unit)"},
    };

    static inline const PyType_Slot kMainSlots[] = {
        New::slot(),
        {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_entry<&richcompare>)},
        {Py_tp_repr, reinterpret_cast<void*>(&unary_entry<&repr>)},
        {Py_tp_str, reinterpret_cast<void*>(&unary_entry<&repr>)},
        {Py_nb_negative, reinterpret_cast<void*>(&unary_entry<&negative>)},
        {Py_nb_absolute, reinterpret_cast<void*>(&unary_entry<&absolute>)},
        {Py_nb_add, reinterpret_cast<void*>(&binary_entry<&aligned<&value_add>>)},
        {Py_nb_subtract, reinterpret_cast<void*>(&binary_entry<&aligned<&value_sub>>)},
    };

    // Blocks in the order the type meets them: one per constant, the square
    // root, the multiplication block, then the main block.
    static std::array<ItemBlock, constant_count + (has_sqrt ? 1 : 0) + 2> make_blocks() {
        // Blocks are filled in type order: each constant, then sqrt if present, then the
        // multiplication block, then the main block. The array length matches that count exactly.
        std::array<ItemBlock, constant_count + (has_sqrt ? 1 : 0) + 2> blocks{};
        size_t b = 0;
        for (size_t i = 0; i < constant_count; ++i) blocks[b++] = {&kConstantMethods[i], 1, nullptr, 0};
        if constexpr (has_sqrt) blocks[b++] = {kSqrtMethod, 1, nullptr, 0};
        blocks[b++] = {nullptr, 0, kMulSlots, 2};
        blocks[b++] = {kMainMethods, 4, kMainSlots, 8};
        return blocks;
    }
    static inline const auto kBlocks = make_blocks();

    // ---- the unit enumeration -----------------------------------------------------------

    using Reprs = detail::UnitReprs<D>;

    // Builds one enumeration variant object. An allocation failure clears the Python error and
    // reports it through fail_at, naming the variant and the class's registered place.
    static PyObject* new_unit(int index) {
        PyObject* o = allocate(unit_type());
        if (!o) {
            PyErr_Clear();
            fail_at((MessageText() << "could not create the unit variant " << D.unit_name << "." << D.unit_names[index])
                        .c_str(),
                    g_kind_bindings[static_cast<int>(D.kind)].place);
        }
        if constexpr (single_unit) {
            // A borrow flag of 0 starts the object unborrowed; -1 is the value can_borrow treats
            // as mutably borrowed.
            reinterpret_cast<SingleUnitObject*>(o)->borrow_flag = 0;
        } else {
            reinterpret_cast<UnitObject*>(o)->variant = static_cast<uint8_t>(index);
            reinterpret_cast<UnitObject*>(o)->borrow_flag = 0;
        }
        return o;
    }

    // A one-unit enumeration stores no variant, so its only variant is 0.
    static int variant_of(PyObject* u) {
        if constexpr (single_unit) return 0;
        else return reinterpret_cast<UnitObject*>(u)->variant;
    }

    // Slices this variant's text out of the shared table; with the offsets 14 and 29 above, "km"
    // gives "DistanceUnit.km".
    static PyObject* unit_repr(PyObject* self) {
        SharedBorrow s = borrow(self, unit_binding);
        if (!s) return nullptr;
        int i = variant_of(self);
        const auto& t = Reprs::table;
        return new_str(t.text.data() + t.offset[i], static_cast<size_t>(t.offset[i + 1] - t.offset[i]));
    }

    // int() of a variant gives its index in unit_names; "km" above gives 1.
    static PyObject* unit_int(PyObject* self) {
        SharedBorrow s = borrow(self, unit_binding);
        if (!s) return nullptr;
        return new_int(variant_of(self));
    }

    // Supports == and != only: against another variant of this enumeration, or against any object
    // with an integer conversion, so DistanceUnit.km == 1 is True. Ordering operators return
    // NotImplemented.
    static PyObject* unit_richcompare(PyObject* a, PyObject* b, int op) {
        PyTypeObject* t = unit_type();
        if (!can_borrow(a, t)) Py_RETURN_NOTIMPLEMENTED;
        SharedBorrow sa(a);
        if (op < 0 || op > 5) Py_RETURN_NOTIMPLEMENTED;
        long long other;
        if (can_borrow(b, t)) {
            SharedBorrow sb(b);
            other = variant_of(b);
        } else {
            // Any object with an integer conversion compares by its value.
            long v = PyLong_AsLong(b);
            // -1 is also a valid result, so only -1 together with a pending error counts as
            // failure. A non-fatal failure becomes NotImplemented.
            if (v == -1 && PyErr_Occurred()) {
                check_error();
                if (pending_error_is_fatal()) return nullptr;
                PyErr_Clear();
                Py_RETURN_NOTIMPLEMENTED;
            }
            other = v;
        }
        bool equal = other == variant_of(a);
        if (op == Py_EQ) return Py_NewRef(equal ? Py_True : Py_False);
        if (op == Py_NE) return Py_NewRef(equal ? Py_False : Py_True);
        Py_RETURN_NOTIMPLEMENTED;
    }

    static inline const PyType_Slot kUnitSlots[] = {
        {Py_tp_repr, reinterpret_cast<void*>(&unary_entry<&unit_repr>)},
        {Py_nb_int, reinterpret_cast<void*>(&unary_entry<&unit_int>)},
        {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_entry<&unit_richcompare>)},
    };
    // A single block holding only the slots repr, int and richcompare.
    static inline const ItemBlock kUnitBlocks[] = {{nullptr, 0, kUnitSlots, 3}};

    // Called once per variant index to build the class attributes of the enumeration (see
    // unit_binding).
    static PyObject* make_unit_attribute(int index) { return new_unit(index); }

    // ---- registration -------------------------------------------------------------------

    static void dealloc(PyObject* o) { g_quantity_free_list.release(o); }
    static void unit_dealloc(PyObject* o) { generic_dealloc(o); }

    // Run at load time from MENSORIUM_QUANTITY_CLASS. It fills this kind's entries in the per-kind
    // tables and records the source path and macro line as the class's place, used in fail_at
    // messages.
    static bool register_kind(unsigned line) {
        g_kind_info[static_cast<int>(D.kind)] = &info;
        KindBinding& b = g_kind_bindings[static_cast<int>(D.kind)];
        b.quantity = &binding;
        b.unit = &unit_binding;
        b.single_unit = single_unit;
        b.place = {D.source, line, 1};
        return true;
    }

    // Registers the enumeration, then the class.
    static int add_pair_to_module(PyObject* module) {
        // The enumeration type is added and recorded for the kind before the class itself. A
        // failure stops at once with -1, leaving later steps undone.
        if (add_to_module(unit_binding, module) < 0) return -1;
        register_unit_type(D.kind, unit_binding.type);
        if (add_to_module(binding, module) < 0) return -1;
        register_quantity_type(D.kind, binding.type);
        return 0;
    }
};

// A QuantityObject-sized type with text signature "(value, unit)" and the item blocks from
// make_blocks. It declares no attribute names, frees objects through the free list and uses
// New::vectorcall.
template <const auto& D>
ClassBinding QuantityClass<D>::binding{D.name,
                                       static_cast<int>(sizeof(QuantityObject)),
                                       "(value, unit)",
                                       QuantityClass<D>::kBlocks.data(),
                                       static_cast<int>(QuantityClass<D>::kBlocks.size()),
                                       nullptr,
                                       0,
                                       nullptr,
                                       &QuantityClass<D>::dealloc,
                                       &QuantityClass<D>::New::vectorcall};

// A variant object is sized without the variant field when the enumeration has one unit. One
// attribute per name in unit_names is built by make_unit_attribute.
template <const auto& D>
ClassBinding QuantityClass<D>::unit_binding{D.unit_name,
                                            QuantityClass<D>::single_unit ? static_cast<int>(sizeof(SingleUnitObject))
                                                                          : static_cast<int>(sizeof(UnitObject)),
                                            nullptr,
                                            QuantityClass<D>::kUnitBlocks,
                                            1,
                                            D.unit_names.data(),
                                            static_cast<int>(QuantityClass<D>::unit_count),
                                            &QuantityClass<D>::make_unit_attribute,
                                            &QuantityClass<D>::unit_dealloc};

// The registration function of each kind's pair of classes, filled at load
// time.
extern AddToModule g_add_pair[kKindCount];

}  // namespace mensorium

// Instantiates the templates for the data object DATA and records the class
// with the module when the shared object is loaded.
#define MENSORIUM_QUANTITY_CLASS(DATA)                                                               \
    namespace {                                                                                      \
    [[maybe_unused]] const bool mensorium_registered_ = [] {                                         \
        ::mensorium::QuantityClass<DATA>::register_kind(__LINE__);                                           \
        ::mensorium::g_add_pair[static_cast<int>(DATA.kind)] = &::mensorium::QuantityClass<DATA>::add_pair_to_module; \
        return true;                                                                                 \
    }();                                                                                             \
    }
