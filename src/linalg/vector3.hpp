// Vector3: three Quantity elements of one kind, with the vector algebra
// built on the quantity core's product, quotient, sum and difference rules.
// Nothing here touches Python; the Python class lives in vector3_py.cpp.
#pragma once

#include "quantity.hpp"

namespace mensorium {

// x, y, z at index 0, 1, 2.  All three elements share one kind (the
// vector's kind); every operation below keeps that invariant, so kind
// comparisons look at element 0 only.
struct Vector3 {
    Quantity e[3];

    Kind kind() const { return e[0].kind; }
};
static_assert(sizeof(Vector3) == 72);

// Three equal elements of plain numbers.
inline Vector3 plain_vector3(double x, double y, double z) {
    return {{{Kind::Float, x, 0}, {Kind::Float, y, 0}, {Kind::Float, z, 0}}};
}

// Whether all elements of a triple have kind k.
inline bool all_of_kind(const Quantity* e, int n, Kind k) {
    for (int i = 0; i < n; ++i)
        if (e[i].kind != k) return false;
    return true;
}

// Element-wise equality of two triples (the first is the left operand):
// same kinds, plain numbers exactly equal, quantities within one part in
// 10^9 of the left element.
bool vector3_elements_equal(const Quantity* a, const Quantity* b);

// Sum and difference of two vectors of one kind (the caller checks the
// kinds; with equal kinds these cannot fail).
Vector3 vector3_add(const Vector3& a, const Vector3& b);
Vector3 vector3_sub(const Vector3& a, const Vector3& b);

// Each element times q (retried as q times the element where the product
// table holds the pair the other way round); false when a pair has no
// product.
bool vector3_mul(const Vector3& a, const Quantity& q, Vector3* out);
// Each element divided by q; false when the pair has no quotient.
bool vector3_div(const Vector3& a, const Quantity& q, Vector3* out);

// The Euclidean norm: the squares summed and the square root taken by the
// core's rule; ok == false when the kind has no square or its square has no
// root.
QuantityResult vector3_norm(const Vector3& a);
// Each element divided by the norm: a vector of plain numbers.  False when
// the norm fails.
bool vector3_unit(const Vector3& a, Vector3* out);
// Sum of the element products; ok == false when a product or the sum fails.
QuantityResult vector3_dot(const Vector3& a, const Vector3& b);
// a x b; false when a product or a difference fails.
bool vector3_cross(const Vector3& a, const Vector3& b, Vector3* out);

// The element texts of a triple joined by ", ".
void write_elements(TextSink& out, const Quantity* e);
// "Vector3: [x, y, z]" with the element debug texts.
void write_vector3(TextSink& out, const Vector3& v);

}  // namespace mensorium
