// Rows, columns, transposition, equality and text of Matrix3.
#include "linalg/matrix3.hpp"

namespace mensorium {

// Every element is made Kind::Float, so the one-kind rule holds; plain_diagonal(1.0) is the
// identity and plain_diagonal(0.0) the zero matrix.
Matrix3 plain_diagonal(double d) {
    Matrix3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.at(i, j) = {Kind::Float, i == j ? d : 0.0, 0};
    return m;
}

// The result is built in a separate t, so no element of m is overwritten while it is still to be
// read.
Matrix3 matrix3_transpose(const Matrix3& m) {
    Matrix3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.at(i, j) = m.at(j, i);
    return t;
}

Matrix3 matrix3_from_rows(const Vector3* rows) {
    Matrix3 m;
    for (int i = 0; i < 3; ++i) matrix3_set_row(m, i, rows[i]);
    return m;
}

Vector3 matrix3_row(const Matrix3& m, int i) { return {{m.at(i, 0), m.at(i, 1), m.at(i, 2)}}; }
Vector3 matrix3_column(const Matrix3& m, int j) { return {{m.at(0, j), m.at(1, j), m.at(2, j)}}; }

void matrix3_set_row(Matrix3& m, int i, const Vector3& v) {
    for (int j = 0; j < 3; ++j) m.at(i, j) = v.e[j];
}

void matrix3_set_column(Matrix3& m, int j, const Vector3& v) {
    for (int i = 0; i < 3; ++i) m.at(i, j) = v.e[i];
}

// &a.at(i, 0) points at e[3i], the start of row i's three consecutive elements, which is the shape
// vector3_elements_equal compares; the first unequal row ends the loop.
bool matrix3_equal(const Matrix3& a, const Matrix3& b) {
    for (int i = 0; i < 3; ++i)
        if (!vector3_elements_equal(&a.at(i, 0), &b.at(i, 0))) return false;
    return true;
}

void write_matrix3(TextSink& out, const Matrix3& m) {
    out.append("Matrix3: [");
    for (int i = 0; i < 3; ++i) {
        // Each row opens on a new line; the explicit length 2 covers the two characters "\n[".
        out.append("\n[", 2);
        write_elements(out, &m.at(i, 0));
        out.push(']');
    }
    out.push(']');
}

}  // namespace mensorium
