// The module entry: creates the module `mensorium` and registers its classes
// in their fixed order.
#include <atomic>

#include "module.hpp"
#include "quantity_class.hpp"

namespace mensorium {

AddToModule g_add_pair[kKindCount] = {};
AddToModule g_add_vector3 = nullptr;
AddToModule g_add_matrix3 = nullptr;

namespace {

PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT,
    "mensorium",
    "",
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

std::atomic<int64_t> g_interpreter_id{-1};
PyObject* g_module = nullptr;

// The module body: Vector3, Matrix3, then each unit enumeration followed by
// its quantity class, in the order of the kinds.  The first failure ends it.
int init_module(PyObject* module) {
    if (g_add_vector3 && g_add_vector3(module) < 0) return -1;
    if (g_add_matrix3 && g_add_matrix3(module) < 0) return -1;
    for (int k = 1; k < kKindCount; ++k)
        if (g_add_pair[k] && g_add_pair[k](module) < 0) return -1;
    return 0;
}

PyObject* get_module() {
    int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id == -1) {
        check_error();
        return nullptr;
    }
    int64_t expected = -1;
    if (!g_interpreter_id.compare_exchange_strong(expected, id) && expected != id) {
        PyErr_SetString(PyExc_ImportError,
                        "mensorium does not support sub-interpreters: it can be imported in only one interpreter "
                        "per process");
        return nullptr;
    }
    if (g_module) return Py_NewRef(g_module);
    // Everything an internal failure needs exists before the first call:
    // the failure exception class, and the C++ runtime's exception state of
    // the importing thread.  Neither could be made once memory is exhausted.
    if (!make_failure_type()) return nullptr;
    prepare_failures_on_this_thread();
    PyObject* module = PyModule_Create2(&g_module_def, 1013);
    if (!module) {
        check_error();
        return nullptr;
    }
    if (init_module(module) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    if (g_module) {
        Py_DECREF(module);
        return Py_NewRef(g_module);
    }
    g_module = module;
    return Py_NewRef(module);
}

}  // namespace
}  // namespace mensorium

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_mensorium() noexcept {
    MENSORIUM_GUARDED(nullptr, return mensorium::get_module(););
}
