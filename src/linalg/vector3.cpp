// The vector algebra on Quantity elements.
#include "linalg/vector3.hpp"

namespace mensorium {

// Stops at the first element pair that quantity_eq rejects; both pointers must address at least
// three elements, and swapping them can change the result because the left element sets the
// tolerance.
bool vector3_elements_equal(const Quantity* a, const Quantity* b) {
    for (int i = 0; i < 3; ++i)
        if (!quantity_eq(a[i], b[i])) return false;
    return true;
}

// Only the value field of each core result is taken and its ok flag is never read, so the caller
// must pass vectors of one kind, as aligned in the Python binding checks first.
Vector3 vector3_add(const Vector3& a, const Vector3& b) {
    Vector3 r;
    for (int i = 0; i < 3; ++i) r.e[i] = quantity_add(a.e[i], b.e[i]).value;
    return r;
}

Vector3 vector3_sub(const Vector3& a, const Vector3& b) {
    Vector3 r;
    for (int i = 0; i < 3; ++i) r.e[i] = quantity_sub(a.e[i], b.e[i]).value;
    return r;
}

// Elements are written to out one by one, so on false out may hold a mix of new and old elements
// and must be discarded.
bool vector3_mul(const Vector3& a, const Quantity& q, Vector3* out) {
    for (int i = 0; i < 3; ++i) {
        QuantityResult r = quantity_mul_commutative(a.e[i], q);
        if (!r.ok) return false;
        out->e[i] = r.value;
    }
    return true;
}

bool vector3_div(const Vector3& a, const Quantity& q, Vector3* out) {
    for (int i = 0; i < 3; ++i) {
        QuantityResult r = quantity_div(a.e[i], q);
        if (!r.ok) return false;
        out->e[i] = r.value;
    }
    return true;
}

// A failing product, sum or root result is returned unchanged, so the caller sees the core's own
// ok == false; for elements 3, 4, 0 the squares are 9, 16, 0, the sums 25 then 25, and the root 5.
QuantityResult vector3_norm(const Vector3& a) {
    Quantity sq[3];
    for (int i = 0; i < 3; ++i) {
        QuantityResult r = quantity_mul_commutative(a.e[i], a.e[i]);
        if (!r.ok) return r;
        sq[i] = r.value;
    }
    QuantityResult sum = quantity_add(sq[0], sq[1]);
    if (!sum.ok) return sum;
    sum = quantity_add(sum.value, sq[2]);
    if (!sum.ok) return sum;
    return quantity_sqrt(sum.value);
}

bool vector3_unit(const Vector3& a, Vector3* out) {
    QuantityResult n = vector3_norm(a);
    if (!n.ok) return false;
    // The norm has the elements' kind, so each quotient is a plain number.
    return vector3_div(a, n.value, out);
}

QuantityResult vector3_dot(const Vector3& a, const Vector3& b) {
    Quantity p[3];
    for (int i = 0; i < 3; ++i) {
        QuantityResult r = quantity_mul_commutative(a.e[i], b.e[i]);
        if (!r.ok) return r;
        p[i] = r.value;
    }
    QuantityResult sum = quantity_add(p[0], p[1]);
    if (!sum.ok) return sum;
    return quantity_add(sum.value, p[2]);
}

bool vector3_cross(const Vector3& a, const Vector3& b, Vector3* out) {
    // c[i] = a[j] * b[k] - a[k] * b[j] for (i, j, k) = (0, 1, 2), (1, 2, 0),
    // (2, 0, 1), computed in this order.
    for (int i = 0; i < 3; ++i) {
        // For i = 2 this gives j = 0 and k = 1, so out->e[2] = a[0] * b[1] - a[1] * b[0]; on a
        // failure out may already hold the earlier elements.
        int j = (i + 1) % 3, k = (i + 2) % 3;
        QuantityResult l = quantity_mul_commutative(a.e[j], b.e[k]);
        if (!l.ok) return false;
        QuantityResult r = quantity_mul_commutative(a.e[k], b.e[j]);
        if (!r.ok) return false;
        QuantityResult d = quantity_sub(l.value, r.value);
        if (!d.ok) return false;
        out->e[i] = d.value;
    }
    return true;
}

void write_elements(TextSink& out, const Quantity* e) {
    for (int i = 0; i < 3; ++i) {
        // The separator goes before every element but the first, so three elements give exactly
        // two separators.
        if (i > 0) out.append(", ", 2);
        write_quantity_debug(out, e[i]);
    }
}

void write_vector3(TextSink& out, const Vector3& v) {
    out.append("Vector3: [");
    write_elements(out, v.e);
    out.push(']');
}

}  // namespace mensorium
