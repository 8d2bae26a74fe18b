// The binding layer between the interpreter and the module: entry
// trampolines with the failure guard, errors, argument binding and
// argument readers, type objects built from item lists, object creation,
// type checks and borrows.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <source_location>
#include <string>

namespace mensorium {

// ---- internal failures ---------------------------------------------------------------

// A condition that a body does not report as a Python error.  It is thrown
// as a C++ exception, caught by the trampoline and raised as the failure
// exception; it never unwinds into the interpreter.  Its message is a str
// made when the failure happens; null when even that could not be made
// (memory is exhausted: the call then ends in MemoryError).
class InternalFailure {
public:
    explicit InternalFailure(PyObject* message) noexcept : message_(message) {}  // steals
    InternalFailure(const InternalFailure& o) noexcept : message_(Py_XNewRef(o.message_)) {}
    InternalFailure& operator=(const InternalFailure&) = delete;
    ~InternalFailure() { Py_XDECREF(message_); }
    PyObject* message() const noexcept { return message_; }

private:
    PyObject* message_;
};

// A place in the module's sources, named the way its layout names files
// ("src/quantities/distance").
struct SourcePlace {
    const char* file;
    unsigned line;
    unsigned column;
};

inline SourcePlace place_of(const std::source_location& loc) {
    return {loc.file_name(), static_cast<unsigned>(loc.line()), static_cast<unsigned>(loc.column())};
}

// Writes the report (the place of the failure and the message) to the
// standard error stream and throws an InternalFailure.  Nothing here
// allocates but the message str, so a failure can be reported when memory
// is exhausted.
[[noreturn]] void fail_at(const char* message, SourcePlace place);
// The same with a message that is already a str (stolen; null when it could
// not be made).
[[noreturn]] void fail_at(PyObject* message, SourcePlace place);
// The same, reported at the place of the call.
[[noreturn]] void fail(const char* message, std::source_location loc = std::source_location::current());

// A short message of the module's own, put together in place (class and
// unit names), without allocating; longer texts are cut.
class MessageText {
public:
    MessageText& operator<<(const char* s) noexcept;
    const char* c_str() const noexcept { return data_; }

private:
    char data_[256] = {};
    size_t length_ = 0;
};

// Makes the failure exception class (derived from BaseException); called
// once, while the module is imported.  False with the error pending.
bool make_failure_type();

// After a C API call reported failure: makes sure an error is pending
// (SystemError "attempted to fetch exception but none was set" otherwise),
// and resumes a pending failure exception as an internal failure of this
// call.  Leaves any other error pending.
void check_error();

// A new Python object from a machine value, or an internal failure when the
// interpreter cannot make it.
PyObject* new_float(double v);
PyObject* new_int(long long v);
PyObject* new_str(const char* s, size_t n);

// Whether the pending error must not be swallowed where a conversion's
// failure is otherwise dropped: anything that is not an Exception
// (KeyboardInterrupt, SystemExit), MemoryError and RecursionError (a hook
// that re-enters the module without end must stop at the recursion limit,
// not retry every failed reading at every level).
bool pending_error_is_fatal();

// ---- entry trampolines -------------------------------------------------------------

// Per-thread count of the module's entries that are active on the thread.
// The default model of a shared library's thread-locals: the module can be
// loaded into a process whose static TLS block is used up.
extern constinit thread_local long g_entry_count;
struct EntryGuard {
    long* count;
    EntryGuard() noexcept : count(&g_entry_count) {
        // The address is looked up once per entry: the empty asm hides it
        // from the compiler, which would otherwise look it up again on the
        // way out instead of keeping it.
        asm("" : "+r"(count));
        ++*count;
    }
    ~EntryGuard() { --*count; }
};

// Called in the catch block of every trampoline: raises the failure
// exception for the caught failure (MemoryError when its message could not
// be made).  A failure while doing so writes a report and ends the process:
// nothing unwinds into the interpreter.
void raise_current_failure() noexcept;

// Throws and catches one failure on the calling thread, so that the C++
// runtime's per-thread exception state exists before it is needed (it
// cannot be made once memory is exhausted).
void prepare_failures_on_this_thread() noexcept;

#define MENSORIUM_GUARDED(failure_value, ...)       \
    do {                                              \
        ::mensorium::EntryGuard entry_guard_;         \
        try {                                         \
            __VA_ARGS__                               \
        } catch (...) {                               \
            ::mensorium::raise_current_failure();     \
        }                                             \
        return failure_value;                         \
    } while (0)

template <PyObject* (*F)(PyObject*)>
PyObject* unary_entry(PyObject* a) noexcept {
    MENSORIUM_GUARDED(nullptr, return F(a););
}

// METH_NOARGS methods, class methods and static methods.
template <PyObject* (*F)(PyObject*)>
PyObject* noargs_entry(PyObject* self, PyObject*) noexcept {
    MENSORIUM_GUARDED(nullptr, return F(self););
}

template <PyObject* (*F)(PyObject*, PyObject*)>
PyObject* binary_entry(PyObject* a, PyObject* b) noexcept {
    MENSORIUM_GUARDED(nullptr, return F(a, b););
}

template <PyObject* (*F)(PyObject*, PyObject*, int)>
PyObject* richcompare_entry(PyObject* a, PyObject* b, int op) noexcept {
    MENSORIUM_GUARDED(nullptr, return F(a, b, op););
}

template <PyObject* (*F)(PyTypeObject*, PyObject*, PyObject*)>
PyObject* new_entry(PyTypeObject* t, PyObject* args, PyObject* kwargs) noexcept {
    MENSORIUM_GUARDED(nullptr, return F(t, args, kwargs););
}

template <int (*F)(PyObject*, PyObject*, PyObject*)>
int ass_entry(PyObject* a, PyObject* key, PyObject* value) noexcept {
    MENSORIUM_GUARDED(-1, return F(a, key, value););
}

template <PyObject* (*F)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*)>
PyObject* fast_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    MENSORIUM_GUARDED(nullptr, return F(self, args, nargs, kwnames););
}

template <typename T>
inline PyCFunction as_cfunction(T f) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// ---- argument binding ------------------------------------------------------------

struct ArgumentSpec {
    const char* class_name;  // or nullptr
    const char* function;    // "__new__", "to", ...
    const char* const* names;
    int count;     // positional parameters
    int required;  // the first `required` are required
};

bool bind_fast_general(const ArgumentSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                       PyObject** slots);

// Binds fast-call arguments to one slot per parameter (borrowed references,
// null for an optional parameter not given).  False with TypeError pending.
inline bool bind_fast(const ArgumentSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                      PyObject** slots) {
    // The common call: positional arguments only, every required parameter
    // given, trailing optional parameters given or left out.
    if (!kwnames && nargs >= spec.required && nargs <= spec.count) [[likely]] {
        for (int i = 0; i < spec.count; ++i) slots[i] = i < nargs ? args[i] : nullptr;
        return true;
    }
    return bind_fast_general(spec, args, nargs, kwnames, slots);
}

bool bind_tuple_general(const ArgumentSpec& spec, PyObject* args, PyObject* kwargs, PyObject** slots);

// The same for a positional tuple and a keyword dictionary (or null).
inline bool bind_tuple(const ArgumentSpec& spec, PyObject* args, PyObject* kwargs, PyObject** slots) {
    Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    if (!kwargs && nargs >= spec.required && nargs <= spec.count) [[likely]] {
        for (int i = 0; i < spec.count; ++i) slots[i] = i < nargs ? PyTuple_GET_ITEM(args, i) : nullptr;
        return true;
    }
    return bind_tuple_general(spec, args, kwargs, slots);
}

// Re-raises a pending exact TypeError as TypeError "argument '{name}': {msg}"
// whose cause is the first error's own cause; any other error stays as it
// is.  Returns nullptr for convenience.
PyObject* argument_error(const char* name);

// Number readers: false with an error pending.
bool read_f64(PyObject* o, double* out);
bool read_i64(PyObject* o, long long* out);
bool read_i32(PyObject* o, int32_t* out);
// An unsigned index: an int directly, anything else through __index__.
bool read_u64(PyObject* o, uint64_t* out);
// A pair of unsigned indices from a tuple of exactly two items, read in
// order with read_u64: the downcast TypeError for an object that is not a
// tuple, TypeError "expected tuple of length 2, but got tuple of length {}"
// for another length.
bool read_u64_pair(PyObject* o, uint64_t* first, uint64_t* second);

// ---- classes ---------------------------------------------------------------------

// A method item as the type's method table will hold it: `signature` is
// the doc before the separator ("zero($cls)").
struct MethodSpec {
    const char* name;
    PyCFunction function;
    int flags;
    const char* signature;
};

// A static block of items: methods and type slots.
struct ItemBlock {
    const MethodSpec* methods;
    int method_count;
    const PyType_Slot* slots;
    int slot_count;
};

// Everything needed to make and keep one class's type object.
struct ClassBinding {
    const char* name;             // "Distance"
    int basicsize;
    const char* text_signature;   // or nullptr
    const ItemBlock* blocks;      // in walk order
    int block_count;
    // Class attributes (unit variants): names and a creator by index.
    const char* const* attribute_names;
    int attribute_count;
    PyObject* (*make_attribute)(int index);
    destructor dealloc;
    // Entry for calls of the class itself (or null): the type's vectorcall,
    // installed when the type is made (see Constructor).
    vectorcallfunc vectorcall = nullptr;

    // State, written once under the interpreter lock.
    PyTypeObject* type = nullptr;
    bool attributes_done = false;
    bool initialising = false;
    std::string doc{};
    bool doc_done = false;
};

// Construction of a class whose constructor binds its arguments with Spec
// and makes the object with Build(type, bound arguments): the tp_new slot
// (positional tuple and keyword dictionary) and the entry for calls of the
// class, which binds the call's argument vector directly, without a tuple.
// Both bind the same way and give the same messages.
template <const ArgumentSpec& Spec, PyObject* (*Build)(PyTypeObject*, PyObject* const*)>
struct Constructor {
    static PyObject* tp_new(PyTypeObject* t, PyObject* args, PyObject* kwargs) {
        PyObject* a[Spec.count];
        if (!bind_tuple(Spec, args, kwargs, a)) return nullptr;
        return Build(t, a);
    }
    static PyObject* call(PyObject* type, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
        PyObject* a[Spec.count];
        if (!bind_fast(Spec, args, PyVectorcall_NARGS(nargsf), kwnames, a)) return nullptr;
        return Build(reinterpret_cast<PyTypeObject*>(type), a);
    }
    static PyObject* vectorcall(PyObject* type, PyObject* const* args, size_t nargsf, PyObject* kwnames) noexcept {
        MENSORIUM_GUARDED(nullptr, return call(type, args, nargsf, kwnames););
    }
    static PyType_Slot slot() {
        return {Py_tp_new, reinterpret_cast<void*>(&new_entry<&tp_new>)};
    }
};

// A helper type of the module that is not one of its classes (the owner of
// an array's buffer, the vector iterator): made once from `spec` and kept
// in `cell`; a failure is an internal failure reported at the caller.
PyTypeObject* internal_type(PyType_Spec& spec, PyTypeObject*& cell,
                            std::source_location loc = std::source_location::current());

// The type object of a class, made on first use.  Null with a pending
// RuntimeError "An error occurred while initializing class {}" on failure.
PyTypeObject* make_type_object(ClassBinding& c);

// Lookup for every caller but registration: a failure is printed and
// becomes the internal failure "failed to create type object for {}".
inline PyTypeObject* type_object(ClassBinding& c) {
    if (c.type && (c.attributes_done || c.initialising)) [[likely]]
        return c.type;
    PyTypeObject* t = make_type_object(c);
    if (!t) {
        PyErr_PrintEx(0);
        fail((MessageText() << "failed to create type object for " << c.name).c_str());
    }
    return t;
}

// Registers class c in the module: makes its type, appends its name to
// __all__ and sets the module attribute.  -1 with an error pending.
int add_to_module(ClassBinding& c, PyObject* module);

// The release slot shared by every class: free the memory, drop the type.
void generic_dealloc(PyObject* obj);

// Allocates an object of type t with zeroed memory (value set by the
// caller).  Null with the pending error (SystemError if none) on failure.
PyObject* allocate(PyTypeObject* t);

// Free lists keep released objects for reuse; the sanitizer build turns
// them off (MENSORIUM_FREE_LISTS=0) so that every release reaches the
// allocator and a use after release is still caught.
#ifndef MENSORIUM_FREE_LISTS
#define MENSORIUM_FREE_LISTS 1
#endif

// A bounded stack of released objects that share one size and one
// allocator (the generic allocation of a type of the module that cannot be
// subclassed), reused for new objects of any of those types.  A reused
// object is set up as the generic allocation sets it up: PyObject_Init
// writes the type, takes the heap type's reference and starts the
// reference count at one (with the interpreter's tracing hooks); the
// caller writes every value field and the borrow flag.  Used under the
// interpreter lock only, like everything in the module.
template <int N>
class FreeList {
public:
    // A new object of type t: from the list when it holds one, otherwise
    // from allocate(t).  Null with the pending error on failure.
    PyObject* allocate(PyTypeObject* t) {
#if MENSORIUM_FREE_LISTS
        if (count_ > 0) [[likely]] {
            PyObject* o = items_[--count_];
            PyObject_Init(o, t);
            return o;
        }
#endif
        return mensorium::allocate(t);
    }

    // The release slot of the types that share the list: the object is
    // kept while there is room and freed by generic_dealloc otherwise; the
    // type's reference is dropped either way.
    void release(PyObject* o) {
#if MENSORIUM_FREE_LISTS
        if (count_ < N) [[likely]] {
            PyTypeObject* type = Py_TYPE(o);
            items_[count_++] = o;
            Py_DECREF(type);
            return;
        }
#endif
        generic_dealloc(o);
    }

private:
    PyObject* items_[N] = {};
    int count_ = 0;
};

// Type check: t itself, or a subtype of it.
inline bool is_instance(PyObject* obj, PyTypeObject* t) {
    return Py_TYPE(obj) == t || PyType_IsSubtype(Py_TYPE(obj), t);
}

// Raises TypeError "'{}' object cannot be converted to '{}'" with the
// qualified name of obj's type.  Returns nullptr.
PyObject* raise_downcast(PyObject* obj, const char* target);

// ---- borrows -------------------------------------------------------------------------

// The borrow flag is the last word of every object of the module.
inline int64_t& borrow_flag(PyObject* obj) {
    return *reinterpret_cast<int64_t*>(reinterpret_cast<char*>(obj) + Py_TYPE(obj)->tp_basicsize - 8);
}

// A shared borrow: one count in the flag and one reference, given back
// when the borrow ends.
class SharedBorrow {
public:
    SharedBorrow() = default;
    explicit SharedBorrow(PyObject* obj) : obj_(obj) {
        ++borrow_flag(obj_);
        Py_INCREF(obj_);
    }
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;
    SharedBorrow(SharedBorrow&& o) noexcept : obj_(o.obj_) { o.obj_ = nullptr; }
    SharedBorrow& operator=(SharedBorrow&& o) noexcept {
        release();
        obj_ = o.obj_;
        o.obj_ = nullptr;
        return *this;
    }
    ~SharedBorrow() { release(); }
    void release() {
        if (obj_) {
            --borrow_flag(obj_);
            PyObject* o = obj_;
            obj_ = nullptr;
            Py_DECREF(o);
        }
    }
    explicit operator bool() const { return obj_ != nullptr; }
    PyObject* get() const { return obj_; }

private:
    PyObject* obj_ = nullptr;
};

// The exclusive borrow: the flag at -1 and one reference.
class ExclusiveBorrow {
public:
    ExclusiveBorrow() = default;
    explicit ExclusiveBorrow(PyObject* obj) : obj_(obj) {
        borrow_flag(obj_) = -1;
        Py_INCREF(obj_);
    }
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
    ~ExclusiveBorrow() { release(); }
    void release() {
        if (obj_) {
            borrow_flag(obj_) = 0;
            PyObject* o = obj_;
            obj_ = nullptr;
            Py_DECREF(o);
        }
    }
    explicit operator bool() const { return obj_ != nullptr; }
    PyObject* get() const { return obj_; }

private:
    PyObject* obj_ = nullptr;
};

SharedBorrow borrow_failed(PyObject* obj, ClassBinding& c);

// Shared borrow of obj as an object of class c: fails (error pending, empty
// borrow) with the downcast TypeError or RuntimeError "Already mutably
// borrowed".
inline SharedBorrow borrow(PyObject* obj, ClassBinding& c) {
    if (is_instance(obj, type_object(c)) && borrow_flag(obj) != -1) [[likely]]
        return SharedBorrow(obj);
    return borrow_failed(obj, c);
}
// Exclusive borrow: the downcast TypeError or RuntimeError "Already borrowed".
ExclusiveBorrow borrow_mut(PyObject* obj, ClassBinding& c);

// The borrow-check of extraction: RuntimeError "Already mutably borrowed"
// when obj is exclusively borrowed.  False with the error pending.
inline bool check_not_mutably_borrowed(PyObject* obj) {
    if (borrow_flag(obj) == -1) {
        PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
        return false;
    }
    return true;
}

// RAII holder of a strong reference.
class Ref {
public:
    Ref() = default;
    explicit Ref(PyObject* o) : o_(o) {}  // steals
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& r) noexcept : o_(r.o_) { r.o_ = nullptr; }
    Ref& operator=(Ref&& r) noexcept {
        Py_XDECREF(o_);
        o_ = r.o_;
        r.o_ = nullptr;
        return *this;
    }
    ~Ref() { Py_XDECREF(o_); }
    static Ref borrowed(PyObject* o) {
        Py_XINCREF(o);
        return Ref(o);
    }
    PyObject* get() const { return o_; }
    PyObject* release() {
        PyObject* o = o_;
        o_ = nullptr;
        return o;
    }
    explicit operator bool() const { return o_ != nullptr; }

private:
    PyObject* o_ = nullptr;
};

}  // namespace mensorium
