// Registration hooks of the module body.
#pragma once

#include "binding.hpp"

namespace mensorium {

using AddToModule = int (*)(PyObject*);

// Set at load time by the vector and matrix files; registered first.
extern AddToModule g_add_vector3;
extern AddToModule g_add_matrix3;

}  // namespace mensorium
