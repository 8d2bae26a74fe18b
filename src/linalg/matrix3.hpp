// Matrix3: nine Quantity elements of one kind, row by row, with its rows and
// columns exchanged as Vector3 values.  Nothing here touches Python; the
// Python class lives in matrix3_py.cpp.
#pragma once

#include "linalg/vector3.hpp"

namespace mensorium {

// Element (i, j) at e[3 * i + j].  All nine share one kind (the matrix's
// kind), which every operation below keeps.
struct Matrix3 {
    Quantity e[9];

    Kind kind() const { return e[0].kind; }
    Quantity& at(int i, int j) { return e[3 * i + j]; }
    const Quantity& at(int i, int j) const { return e[3 * i + j]; }
};
static_assert(sizeof(Matrix3) == 216);

// Plain numbers: d on the diagonal, 0.0 elsewhere.
Matrix3 plain_diagonal(double d);

Matrix3 matrix3_transpose(const Matrix3& m);
// Vector k becomes row k.
Matrix3 matrix3_from_rows(const Vector3* rows);

Vector3 matrix3_row(const Matrix3& m, int i);
Vector3 matrix3_column(const Matrix3& m, int j);
void matrix3_set_row(Matrix3& m, int i, const Vector3& v);
void matrix3_set_column(Matrix3& m, int j, const Vector3& v);

// Row by row with the element equality of vectors (the left operand gives
// the tolerance).
bool matrix3_equal(const Matrix3& a, const Matrix3& b);

// "Matrix3: [\n[...]\n[...]\n[...]]" with the element debug texts.
void write_matrix3(TextSink& out, const Matrix3& m);

}  // namespace mensorium
