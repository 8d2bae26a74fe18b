// The binding layer: failures, errors, argument binding, type objects,
// object creation, type checks and borrows.
#include "binding.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace mensorium {

// ---- internal failures --------------------------------------------------------------

namespace {

// The failure exception class, made once by make_failure_type while the module is imported. Before
// that it is null: raise_current_failure then aborts and check_error skips the resume.
PyObject* g_failure_type = nullptr;

// PyErr_NewExceptionWithDoc splits this dotted name at the last dot: the part before it becomes
// the class's __module__ and the part after it its __name__.
constexpr const char* kFailureName = "mensorium_internal.InternalFailure";
constexpr const char* kFailureDoc =
    "Raised when the code of the mensorium module fails internally.\n\n"
    "Like SystemExit, this exception derives from BaseException, so that it normally\n"
    "travels up to the top of the program and ends the interpreter instead of being\n"
    "caught by handlers of Exception.";
// Used for a caught C++ exception that is neither an InternalFailure nor bad_alloc, and when
// check_error cannot turn a failure exception into a str.
constexpr const char* kOpaqueFailure = "the mensorium module failed internally";

// The report's first part, "mensorium: internal failure at src/quantity:12:3: ".
// A file is named from its last "src/" on and without its extension
// ("/path/to/src/quantities/distance.cpp" -> "src/quantities/distance").
void write_report_place(SourcePlace place) {
    const char* file = place.file;
    // Each later match replaces `file`, so it ends at the last "src/". A path without one is kept
    // whole. Example: "/a/src/b/src/c.cpp" becomes "src/c.cpp".
    for (const char* p = std::strstr(file, "src/"); p; p = std::strstr(p + 1, "src/")) file = p;
    size_t length = std::strlen(file);
    const char* slash = std::strrchr(file, '/');
    const char* dot = std::strrchr(file, '.');
    // Only a dot after the last slash counts as an extension. Example:
    // "src/quantities/distance.cpp" gives a length of 23, so "src/quantities/distance" is printed.
    // In "src/v1.2/x" the dot comes before the slash, so the whole text is kept.
    if (dot && (!slash || dot > slash)) length = static_cast<size_t>(dot - file);
    // %.*s prints only the first `length` bytes, so the extension is cut without copying the path.
    std::fprintf(stderr, "mensorium: internal failure at %.*s:%u:%u: ", static_cast<int>(length), file, place.line,
                 place.column);
}

// The message is stolen by the InternalFailure. It is null when making it failed.
[[noreturn]] void throw_failure(PyObject* message) {
    // The message str may not be made when memory is exhausted: the call
    // then ends in MemoryError, and nothing else may stay pending while the
    // failure unwinds.
    if (!message) PyErr_Clear();
    // The failure owns the message reference, and every copy of it takes a reference of its own.
    throw InternalFailure(message);
}

// Writes the report of a failure that escaped the guard of a trampoline and
// ends the process.
[[noreturn]] void uncaught_failure() noexcept {
    // Reached only from noexcept code, so nothing here may throw. Only the standard error stream
    // and abort are used.
    std::fputs("mensorium: an internal failure was not caught at the boundary to the interpreter; aborting\n",
               stderr);
    std::abort();
}

}  // namespace

MessageText& MessageText::operator<<(const char* s) noexcept {
    while (*s && length_ + 1 < sizeof(data_)) data_[length_++] = *s++;
    // Written on every call, so c_str is terminated even when nothing was copied.
    data_[length_] = '\0';
    return *this;
}

void fail_at(const char* message, SourcePlace place) {
    // The report is written before the str is made, so it reaches the standard error stream even
    // if making the str fails.
    write_report_place(place);
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    // "replace" turns invalid UTF-8 into U+FFFD instead of failing. The result can still be null
    // when memory is exhausted, and throw_failure handles that case.
    throw_failure(PyUnicode_DecodeUTF8(message, static_cast<Py_ssize_t>(std::strlen(message)), "replace"));
}

void fail_at(PyObject* message, SourcePlace place) {
    write_report_place(place);
    // The text exactly as it is (NULs, lone surrogates): escaped where it
    // has no UTF-8 form.
    PyObject* bytes = message ? PyUnicode_AsEncodedString(message, "utf-8", "backslashreplace") : nullptr;
    if (bytes) {
        std::fwrite(PyBytes_AS_STRING(bytes), 1, static_cast<size_t>(PyBytes_GET_SIZE(bytes)), stderr);
        std::fputc('\n', stderr);
        Py_DECREF(bytes);
    } else {
        // Drops the encoding error so that no unrelated error is pending while the failure
        // unwinds.
        PyErr_Clear();
        std::fputs("(the message could not be written: memory is exhausted)\n", stderr);
    }
    std::fflush(stderr);
    // The str itself, not the bytes copy, becomes the failure's message.
    throw_failure(message);
}

void fail(const char* message, std::source_location loc) {
    fail_at(message, place_of(loc));
}

bool make_failure_type() {
    // A second call keeps the existing class. Because the base is BaseException, "except
    // Exception" handlers let it pass.
    if (!g_failure_type)
        g_failure_type = PyErr_NewExceptionWithDoc(kFailureName, kFailureDoc, PyExc_BaseException, nullptr);
    return g_failure_type != nullptr;
}

void raise_current_failure() noexcept {
    // Runs inside a trampoline's catch block as noexcept code. Anything thrown while the failure
    // is being turned into a Python error ends the process through uncaught_failure.
    try {
        PyObject* message = nullptr;
        try {
            // Rethrows the exception the trampoline caught so that its type can be matched. This
            // is valid only while an exception is being handled.
            throw;
        } catch (const InternalFailure& f) {
            // Takes a new reference, because the caught object drops its own when the handler
            // ends.
            message = Py_XNewRef(f.message());
        } catch (...) {
            // Not a failure of the module's own (an exception of the C++
            // library): reported at the boundary where it was caught.
            SourcePlace here = place_of(std::source_location::current());
            const char* text = kOpaqueFailure;
            try {
                // A nested rethrow tells bad_alloc apart from other exceptions of the C++ library.
                throw;
            } catch (const std::bad_alloc&) {
                text = "out of memory";
            } catch (...) {
            }
            write_report_place(here);
            std::fprintf(stderr, "%s\n", text);
            std::fflush(stderr);
            message = PyUnicode_FromString(text);
        }
        if (!g_failure_type) uncaught_failure();  // made at import: no failure comes before it
        // A null message can come from a failure whose str could not be made, or from
        // PyUnicode_FromString failing. Both end in MemoryError.
        if (message) PyErr_SetObject(g_failure_type, message);
        else PyErr_NoMemory();
        // PyErr_SetObject takes its own reference, so ours is dropped.
        Py_XDECREF(message);
    } catch (...) {
        uncaught_failure();
    }
}

namespace {
// Kept out of line so that prepare_failures_on_this_thread performs a real throw. The null message
// means the failure holds no Python object.
[[gnu::noinline]] void throw_once() { throw InternalFailure(nullptr); }
}  // namespace

void prepare_failures_on_this_thread() noexcept {
    try {
        // The caught failure is discarded. Its destructor's Py_XDECREF on null does nothing.
        throw_once();
    } catch (const InternalFailure&) {
    }
}

void check_error() {
    // Takes the pending exception out as a new reference, so nothing is pending while it is
    // examined.
    PyObject* exc = PyErr_GetRaisedException();
    if (!exc) {
        // Callers reach here after an API call reported failure. Setting this error keeps their
        // rule of returning failure with an error pending.
        PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
        return;
    }
    // Only an exact match with the failure class is resumed. Subclasses of it stay ordinary
    // errors.
    if (g_failure_type && Py_IS_TYPE(exc, reinterpret_cast<PyTypeObject*>(g_failure_type))) {
        // A failure exception raised by Python code that the module called:
        // resume it as an internal failure of this call, with its text.
        PyObject* message = PyObject_Str(exc);
        if (!message) {
            PyErr_Clear();
            message = PyUnicode_FromString(kOpaqueFailure);
        }
        std::fprintf(stderr, "mensorium: resuming an internal failure raised from Python code\n"
                             "Python stack trace below:\n");
        // Restored so that PyErr_PrintEx can print it with its traceback. PyErr_PrintEx also
        // clears it, so nothing is pending when fail_at throws.
        PyErr_SetRaisedException(exc);
        PyErr_PrintEx(0);
        // fail_at steals the message and throws, so the restore below runs only for other
        // exceptions.
        fail_at(message, place_of(std::source_location::current()));
    }
    // Hands the exception back unchanged, along with our reference.
    PyErr_SetRaisedException(exc);
}

bool pending_error_is_fatal() {
    PyObject* exc = PyErr_GetRaisedException();
    if (!exc) return false;
    // Example: KeyboardInterrupt derives only from BaseException, so it is fatal. ValueError is
    // not fatal. MemoryError and RecursionError are Exceptions, so they are listed separately.
    bool fatal = !PyObject_TypeCheck(exc, reinterpret_cast<PyTypeObject*>(PyExc_Exception)) ||
                 PyErr_GivenExceptionMatches(exc, PyExc_MemoryError) ||
                 PyErr_GivenExceptionMatches(exc, PyExc_RecursionError);
    // Always restored, so the pending error is the same after the check.
    PyErr_SetRaisedException(exc);
    return fatal;
}

namespace {
[[noreturn]] void api_call_failed(std::source_location loc = std::source_location::current()) {
    // Prints and clears the pending error before throwing, so it does not stay pending under the
    // failure.
    PyErr_Print();
    // `loc` defaults to the line that called api_call_failed, so the report names the new_* helper
    // that failed.
    fail("Python API call failed", loc);
}
}  // namespace

// Never returns null: the result is either a new reference or a thrown failure.
PyObject* new_float(double v) {
    PyObject* o = PyFloat_FromDouble(v);
    if (!o) api_call_failed();
    return o;
}

PyObject* new_int(long long v) {
    PyObject* o = PyLong_FromLongLong(v);
    if (!o) api_call_failed();
    return o;
}

PyObject* new_str(const char* s, size_t n) {
    PyObject* o = PyUnicode_FromStringAndSize(s, static_cast<Py_ssize_t>(n));
    if (!o) api_call_failed();
    return o;
}

// ---- entries ----------------------------------------------------------------------------

constinit thread_local long g_entry_count = 0;

// ---- argument binding ---------------------------------------------------------------

namespace {

// "Distance.to()", or "f()" for a function of no class.
MessageText full_name(const ArgumentSpec& spec) {
    // class_name is null for a function of no class, which gives just "f()".
    MessageText s;
    if (spec.class_name) s << spec.class_name << ".";
    s << spec.function << "()";
    return s;
}

bool too_many(const ArgumentSpec& spec, Py_ssize_t given) {
    MessageText fn = full_name(spec);
    // Example: with count 2, required 1 and 3 given, the message is "X.f() takes from 1 to 2
    // positional arguments but 3 were given".
    const char* verb = given == 1 ? "was" : "were";
    if (spec.required == spec.count)
        PyErr_Format(PyExc_TypeError, "%s takes %d positional arguments but %zd %s given", fn.c_str(), spec.count,
                     given, verb);
    else
        PyErr_Format(PyExc_TypeError, "%s takes from %d to %d positional arguments but %zd %s given", fn.c_str(),
                     spec.required, spec.count, given, verb);
    // Returns false so that callers can write "return too_many(...)".
    return false;
}

bool unexpected_keyword(const ArgumentSpec& spec, PyObject* name) {
    PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", full_name(spec).c_str(), name);
    return false;
}

// Fills the slot of keyword `name`; false with TypeError pending.
bool bind_keyword(const ArgumentSpec& spec, PyObject* name, PyObject* value, PyObject** slots) {
    Py_ssize_t len = 0;
    // A key that is not a str (possible in a keyword dictionary), or a str with no UTF-8 form, is
    // reported as unexpected. PyErr_Clear drops the encoding error.
    const char* utf8 = PyUnicode_Check(name) ? PyUnicode_AsUTF8AndSize(name, &len) : nullptr;
    if (!utf8) {
        PyErr_Clear();
        return unexpected_keyword(spec, name);
    }
    for (int i = 0; i < spec.count; ++i) {
        const char* p = spec.names[i];
        // Lengths are compared first, so a name that is a prefix of another does not match. Names
        // must match byte for byte.
        if (std::strlen(p) == static_cast<size_t>(len) && std::memcmp(p, utf8, static_cast<size_t>(len)) == 0) {
            // A slot already filled, by a positional argument or an earlier keyword, is a
            // duplicate. Example: f(1, a=2) where names[0] is "a" reports "got multiple values for
            // argument 'a'".
            if (slots[i]) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", full_name(spec).c_str(),
                             p);
                return false;
            }
            slots[i] = value;
            return true;
        }
    }
    return unexpected_keyword(spec, name);
}

bool check_missing(const ArgumentSpec& spec, Py_ssize_t given, PyObject** slots) {
    // When at least `required` positional arguments were given, they fill every required slot, so
    // no scan is needed.
    if (given >= spec.required) return true;
    int count = 0;
    // Only the first `required` slots are checked; optional slots may stay null.
    for (int i = 0; i < spec.required; ++i) count += !slots[i];
    if (count == 0) return true;
    // 'a'; 'a' and 'b'; 'a', 'b', and 'c'
    MessageText list;
    for (int i = 0, k = 0; i < spec.required; ++i) {
        if (slots[i]) continue;
        // For three missing names the separators are ", " (k=1, since k+1=2≠3) and then ", and "
        // (k=2), giving "'a', 'b', and 'c'". For two missing names the separator is " and ".
        if (k > 0) list << (count == 2 ? " and " : k + 1 == count ? ", and " : ", ");
        list << "'" << spec.names[i] << "'";
        ++k;
    }
    PyErr_Format(PyExc_TypeError, "%s missing %d required positional %s: %s", full_name(spec).c_str(), count,
                 count == 1 ? "argument" : "arguments", list.c_str());
    return false;
}

}  // namespace

bool bind_fast_general(const ArgumentSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                       PyObject** slots) {
    // Every slot is cleared first, so bind_keyword and check_missing can tell a given argument
    // from a missing one by null.
    for (int i = 0; i < spec.count; ++i) slots[i] = nullptr;
    Py_ssize_t n = nargs < spec.count ? nargs : spec.count;
    // The positional arguments that fit are copied even when too many were given; the count is
    // checked just after.
    for (Py_ssize_t i = 0; i < n; ++i) slots[i] = args[i];
    if (nargs > spec.count) return too_many(spec, nargs);
    if (kwnames) {
        Py_ssize_t nk = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t i = 0; i < nk; ++i)
            if (!bind_keyword(spec, PyTuple_GET_ITEM(kwnames, i), args[nargs + i], slots)) return false;
    }
    // nargs may be below `required` while keywords filled the rest of the slots.
    return check_missing(spec, nargs, slots);
}

bool bind_tuple_general(const ArgumentSpec& spec, PyObject* args, PyObject* kwargs, PyObject** slots) {
    for (int i = 0; i < spec.count; ++i) slots[i] = nullptr;
    Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    Py_ssize_t n = nargs < spec.count ? nargs : spec.count;
    // The items are borrowed from the tuple, which the caller keeps alive.
    for (Py_ssize_t i = 0; i < n; ++i) slots[i] = PyTuple_GET_ITEM(args, i);
    if (nargs > spec.count) return too_many(spec, nargs);
    if (kwargs) {
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        // PyDict_Next yields borrowed keys and values in the dictionary's order, which decides
        // which bad keyword is reported first.
        while (PyDict_Next(kwargs, &pos, &key, &value))
            if (!bind_keyword(spec, key, value, slots)) return false;
    }
    return check_missing(spec, nargs, slots);
}

PyObject* argument_error(const char* name) {
    // On every path an error ends up pending. If a step below fails, that step's own error
    // replaces the original one.
    PyObject* exc = PyErr_GetRaisedException();
    if (!exc) {
        PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
        return nullptr;
    }
    // Only an exact TypeError is rewrapped; subclasses and other errors are restored as they were.
    if (!Py_IS_TYPE(exc, reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
        PyErr_SetRaisedException(exc);
        return nullptr;
    }
    PyObject* text = PyObject_Str(exc);
    if (!text) {
        Py_DECREF(exc);
        return nullptr;
    }
    // Example: name "unit" and text "must be str" give "argument 'unit': must be str".
    PyObject* message = PyUnicode_FromFormat("argument '%s': %U", name, text);
    Py_DECREF(text);
    if (!message) {
        Py_DECREF(exc);
        return nullptr;
    }
    // Calling the class makes a new TypeError without the first one's traceback.
    PyObject* fresh = PyObject_CallOneArg(PyExc_TypeError, message);
    Py_DECREF(message);
    if (!fresh) {
        Py_DECREF(exc);
        return nullptr;
    }
    PyException_SetCause(fresh, PyException_GetCause(exc));  // steals the new reference (or null)
    Py_DECREF(exc);
    PyErr_SetRaisedException(fresh);
    return nullptr;
}

bool read_f64(PyObject* o, double* out) {
    // An exact float is read directly, with no call to __float__ and no error check.
    if (PyFloat_CheckExact(o)) {
        *out = PyFloat_AS_DOUBLE(o);
        return true;
    }
    double v = PyFloat_AsDouble(o);
    // -1.0 is a valid value, so only a pending error marks failure. check_error resumes a failure
    // exception raised by a __float__ hook.
    if (v == -1.0 && PyErr_Occurred()) {
        check_error();
        return false;
    }
    *out = v;
    return true;
}

bool read_i64(PyObject* o, long long* out) {
    // -1 is valid here too. The long result is widened to long long.
    long v = PyLong_AsLong(o);
    if (v == -1 && PyErr_Occurred()) {
        check_error();
        return false;
    }
    *out = v;
    return true;
}

bool read_i32(PyObject* o, int32_t* out) {
    long long v;
    if (!read_i64(o, &v)) return false;
    // Example: 2**31 passes read_i64 as 2147483648 and fails here with OverflowError.
    if (v < INT32_MIN || v > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

bool read_u64(PyObject* o, uint64_t* out) {
    // Holds the int that __index__ returned, so it stays alive while it is read.
    Ref index;
    // PyLong_Check also accepts int subclasses, bool included, and reads them directly.
    if (!PyLong_Check(o)) {
        index = Ref(PyNumber_Index(o));
        if (!index) {
            check_error();
            return false;
        }
        o = index.get();
    }
    unsigned long long v = PyLong_AsUnsignedLongLong(o);
    // Negative values and values above 2**64-1 fail here with OverflowError.
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        check_error();
        return false;
    }
    *out = v;
    return true;
}

bool read_u64_pair(PyObject* o, uint64_t* first, uint64_t* second) {
    if (!PyTuple_Check(o)) {
        raise_downcast(o, "tuple");
        return false;
    }
    if (Py_ssize_t n = PyTuple_GET_SIZE(o); n != 2) {
        PyErr_Format(PyExc_TypeError, "expected tuple of length %d, but got tuple of length %zd", 2, n);
        return false;
    }
    // Reads are short-circuited: if the first read fails, the second item is not read.
    return read_u64(PyTuple_GET_ITEM(o, 0), first) && read_u64(PyTuple_GET_ITEM(o, 1), second);
}

// ---- classes ----------------------------------------------------------------------------

namespace {

// The tp_new of classes that supply none, so calling the class raises TypeError instead of making
// an object.
PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* name = PyType_GetName(type);
    if (!name) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "No constructor defined for <unknown>");
        return nullptr;
    }
    PyErr_Format(PyExc_TypeError, "No constructor defined for %U", name);
    Py_DECREF(name);
    return nullptr;
}

PyObject* no_constructor_entry(PyTypeObject* t, PyObject* a, PyObject* k) noexcept {
    // Guarded, because the interpreter calls it directly as a type slot.
    MENSORIUM_GUARDED(nullptr, return no_constructor(t, a, k););
}

// Installed as sq_item beside a mapping subscript: the index is turned into an int and goes
// through PyObject_GetItem.
PyObject* sequence_item(PyObject* self, Py_ssize_t i) {
    PyObject* index = PyLong_FromSsize_t(i);
    if (!index) return nullptr;
    PyObject* r = PyObject_GetItem(self, index);
    Py_DECREF(index);
    return r;
}

int sequence_ass_item(PyObject* self, Py_ssize_t i, PyObject* value) {
    PyObject* index = PyLong_FromSsize_t(i);
    if (!index) return -1;
    // A null value means deletion in the sq_ass_item protocol.
    int r = value ? PyObject_SetItem(self, index, value) : PyObject_DelItem(self, index);
    Py_DECREF(index);
    return r;
}

// Sets RuntimeError `message` caused by the pending error.
void chain_runtime_error(const char* message) {
    // A pending failure exception becomes an internal failure here, which throws, instead of being
    // chained. check_error also makes sure a cause exists.
    check_error();
    PyObject* cause = PyErr_GetRaisedException();
    PyErr_SetString(PyExc_RuntimeError, message);
    PyObject* exc = PyErr_GetRaisedException();
    // PyException_SetCause steals the cause reference.
    PyException_SetCause(exc, cause);
    PyErr_SetRaisedException(exc);
}

PyTypeObject* build_type(ClassBinding& c) {
    // The doc is kept in the binding because the Py_tp_doc pointer must stay valid. doc_done makes
    // it built only once across calls.
    if (!c.doc_done) {
        std::string doc;
        if (c.text_signature) {
            // Example: "Distance" with "(value, unit)" gives "Distance(value, unit)\n--\n\n". This
            // is the signature-then-separator layout the interpreter reads as __text_signature__.
            doc = std::string(c.name) + c.text_signature + "\n--\n\n";
            // A NUL would silently cut the doc given through c_str, so it is refused.
            if (std::memchr(doc.data(), '\0', doc.size())) {
                PyErr_SetString(PyExc_ValueError, "class doc cannot contain nul bytes");
                return nullptr;
            }
        }
        c.doc = std::move(doc);
        c.doc_done = true;
    }
    std::vector<PyType_Slot> slots;
    if (!c.doc.empty()) slots.push_back({Py_tp_doc, const_cast<char*>(c.doc.c_str())});
    bool has_new = false, has_subscript = false, has_ass_subscript = false;
    int method_count = 0;
    for (int b = 0; b < c.block_count; ++b) {
        const ItemBlock& block = c.blocks[b];
        method_count += block.method_count;
        for (int i = 0; i < block.slot_count; ++i) {
            slots.push_back(block.slots[i]);
            has_new |= block.slots[i].slot == Py_tp_new;
            has_subscript |= block.slots[i].slot == Py_mp_subscript;
            has_ass_subscript |= block.slots[i].slot == Py_mp_ass_subscript;
        }
    }
    if (method_count > 0) {
        // The method table lives as long as the type, that is for the life
        // of the process.
        auto* defs = new PyMethodDef[method_count + 1]();
        int k = 0;
        for (int b = 0; b < c.block_count; ++b) {
            const ItemBlock& block = c.blocks[b];
            for (int i = 0; i < block.method_count; ++i, ++k) {
                const MethodSpec& m = block.methods[i];
                // Each method's doc string is allocated once and never freed, so its pointer stays
                // valid in the table.
                auto* doc = new std::string(std::string(m.signature) + "\n--\n\n");
                defs[k] = PyMethodDef{m.name, m.function, m.flags, doc->c_str()};
            }
        }
        slots.push_back({Py_tp_methods, defs});
    }
    if (has_subscript) slots.push_back({Py_sq_item, reinterpret_cast<void*>(&sequence_item)});
    if (has_ass_subscript) slots.push_back({Py_sq_ass_item, reinterpret_cast<void*>(&sequence_ass_item)});
    // Every class derives directly from object.
    slots.push_back({Py_tp_base, &PyBaseObject_Type});
    // Without a supplied tp_new, calling the class raises "No constructor defined for …".
    if (!has_new) slots.push_back({Py_tp_new, reinterpret_cast<void*>(&no_constructor_entry)});
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(c.dealloc)});
    slots.push_back({0, nullptr});

    // The type's full name, "builtins.Distance", kept for the life of the type.
    auto* full_name = new std::string(std::string("builtins.") + c.name);
    // Flags 0 leave out Py_TPFLAGS_BASETYPE, so these types cannot be subclassed. An itemsize of 0
    // makes the objects fixed-size.
    PyType_Spec spec{full_name->c_str(), c.basicsize, 0, 0, slots.data()};
    PyObject* t = PyType_FromSpec(&spec);
    if (!t) {
        check_error();
        return nullptr;
    }
    return reinterpret_cast<PyTypeObject*>(t);
}

// Resets the initialising mark on every path out of the attribute step.
struct InitialisingMark {
    ClassBinding& c;
    explicit InitialisingMark(ClassBinding& cb) : c(cb) { c.initialising = true; }
    ~InitialisingMark() { c.initialising = false; }
};

bool set_attributes(ClassBinding& c) {
    // Every attribute is made first and set afterwards. `made` keeps each reference until the
    // function returns.
    std::vector<Ref> made;
    {
        // While the creators run, type_object returns c.type without re-entering this step, so a
        // creator can make instances of the class itself.
        InitialisingMark mark(c);
        made.reserve(static_cast<size_t>(c.attribute_count));
        for (int i = 0; i < c.attribute_count; ++i) made.emplace_back(c.make_attribute(i));
    }
    for (int i = 0; i < c.attribute_count; ++i) {
        if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(c.type), c.attribute_names[i],
                                   made[static_cast<size_t>(i)].get()) < 0) {
            chain_runtime_error(
                (MessageText() << "An error occurred while initializing `" << c.name << ".__dict__`").c_str());
            return false;
        }
    }
    return true;
}

PyTypeObject* make_type_object_steps(ClassBinding& c) {
    // A type is built only while none is stored; once stored it is kept.
    if (!c.type) {
        PyTypeObject* t = build_type(c);
        if (!t) {
            chain_runtime_error((MessageText() << "An error occurred while initializing class " << c.name).c_str());
            return nullptr;
        }
        // If a nested call stored a type while this one was being built, the first type is kept
        // and this one dropped, so every caller sees the same object.
        if (c.type) {
            Py_DECREF(t);
        } else {
            c.type = t;
            // The vectorcall is set on the type itself, so calls of the class use it instead of
            // tp_new and its argument tuple.
            if (c.vectorcall) t->tp_vectorcall = c.vectorcall;
        }
    }
    // A re-entering creator gets the type back while the attributes are still incomplete.
    if (c.attributes_done || c.initialising) return c.type;
    if (!set_attributes(c)) {
        chain_runtime_error((MessageText() << "An error occurred while initializing class " << c.name).c_str());
        return nullptr;
    }
    // Set only after every attribute was set. After a failure it stays false, so a later call
    // retries the attributes with the type already built.
    c.attributes_done = true;
    return c.type;
}

}  // namespace

PyTypeObject* make_type_object(ClassBinding& c) {
    // Building a type uses the C++ library's containers: a failure of their
    // allocation is reported here, as an internal failure of its own.
    try {
        // bad_alloc comes from std::string and std::vector. Python failures come back as null with
        // a RuntimeError pending.
        return make_type_object_steps(c);
    } catch (const std::bad_alloc&) {
        // fail throws, so no return follows it.
        fail("out of memory");
    }
}

PyTypeObject* internal_type(PyType_Spec& spec, PyTypeObject*& cell, std::source_location loc) {
    // The cell is written only on success, so a later call after a failure would try again.
    if (cell) [[likely]]
        return cell;
    PyObject* t = PyType_FromSpec(&spec);
    if (!t) {
        // Prints and clears the error, so nothing stays pending under the internal failure.
        PyErr_PrintEx(0);
        fail((MessageText() << "failed to create type object for " << spec.name).c_str(), loc);
    }
    cell = reinterpret_cast<PyTypeObject*>(t);
    return cell;
}

int add_to_module(ClassBinding& c, PyObject* module) {
    PyTypeObject* type = make_type_object(c);
    if (!type) return -1;
    Ref name(PyUnicode_FromString(c.name));
    if (!name) {
        PyErr_Clear();
        fail((MessageText() << "could not make the class name " << c.name << " into a str").c_str());
    }
    // A missing __all__ is replaced by a new empty list set on the module. Any other lookup error
    // is returned as -1.
    Ref all(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
        PyErr_Clear();
        all = Ref(PyList_New(0));
        if (!all) return -1;
        if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) return -1;
    }
    // An __all__ that is not a list, or a failed append, is an internal failure rather than a
    // Python error.
    if (!PyList_Check(all.get()) || PyList_Append(all.get(), name.get()) < 0) {
        PyErr_Clear();
        fail((MessageText() << "could not append __name__ to __all__: " << c.name).c_str());
    }
    // PyObject_SetAttr takes its own reference; c.type keeps the binding's reference.
    return PyObject_SetAttr(module, name.get(), reinterpret_cast<PyObject*>(type));
}

void generic_dealloc(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    // The type is read before the object is freed, and its reference is dropped only afterwards,
    // because objects of heap types hold a reference to their type.
    type->tp_free(obj);
    Py_DECREF(type);
}

PyObject* allocate(PyTypeObject* t) {
    // Falls back to the generic allocator when the type has no tp_alloc.
    allocfunc alloc = t->tp_alloc ? t->tp_alloc : PyType_GenericAlloc;
    // PyType_GenericAlloc zeroes the memory, so the borrow flag starts at 0 (not borrowed).
    PyObject* o = alloc(t, 0);
    if (!o) {
        check_error();
        return nullptr;
    }
    return o;
}

PyObject* raise_downcast(PyObject* obj, const char* target) {
    // The qualified name whole (NULs included), where it has a UTF-8 form.
    PyObject* qual = PyType_GetQualName(Py_TYPE(obj));
    // A qualified name with no UTF-8 form is dropped, and the fallback message is used. Its
    // encoding error is cleared below.
    if (qual && !PyUnicode_AsUTF8AndSize(qual, nullptr)) Py_CLEAR(qual);
    if (!qual) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "'<failed to extract type name>' object cannot be converted to '%s'", target);
        return nullptr;
    }
    PyErr_Format(PyExc_TypeError, "'%U' object cannot be converted to '%s'", qual, target);
    Py_DECREF(qual);
    return nullptr;
}

SharedBorrow borrow_failed(PyObject* obj, ClassBinding& c) {
    // Reached when borrow's check fails, and repeats the type check to choose the error: a wrong
    // type, or otherwise a flag of -1.
    if (!is_instance(obj, type_object(c))) raise_downcast(obj, c.name);
    else PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
    return SharedBorrow();
}

ExclusiveBorrow borrow_mut(PyObject* obj, ClassBinding& c) {
    PyTypeObject* t = type_object(c);
    if (!is_instance(obj, t)) {
        raise_downcast(obj, c.name);
        return ExclusiveBorrow();
    }
    // Any nonzero flag refuses: a count above 0 means shared borrows, and -1 means an exclusive
    // borrow.
    if (borrow_flag(obj) != 0) {
        PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
        return ExclusiveBorrow();
    }
    // The constructor sets the flag to -1 and takes a reference, which release gives back.
    return ExclusiveBorrow(obj);
}

}  // namespace mensorium
