"""The module object, its classes as Python types, and the failure exception."""
import gc
import os
import shutil
import subprocess
import sys
import weakref

import pytest

import mensorium
from mensorium import Distance, DistanceUnit

KINDS = [
    "ForceDistance", "ForceVolume", "AreaOfMoment", "Mass", "Density", "AngularAcceleration", "Volume",
    "ForceArea", "StressSquared", "InverseArea", "Angle", "Strain", "MassPerDistance", "Stress", "Time",
    "Stiffness", "Force", "Charge", "Compliance", "ForcePerVolume", "Area", "AngularVelocity",
    "InverseDistance", "Distance", "Acceleration", "Velocity", "VelocitySquared", "Voltage",
    "ForcePerDistancePowerFour",
]
ALL = ["Vector3", "Matrix3"] + [n for k in KINDS for n in (k + "Unit", k)]
SINGLE_UNIT = {"AreaOfMoment", "InverseArea", "VelocitySquared", "MassPerDistance", "ForceArea",
               "ForceVolume", "StressSquared", "Compliance", "Charge"}


def test_all_lists_the_classes_in_registration_order():
    assert mensorium.__all__ == ALL
    for name in ALL:
        assert getattr(mensorium, name).__name__ == name


def test_module_has_an_empty_doc_and_nothing_but_classes():
    assert mensorium.__doc__ == ""
    public = [n for n in vars(mensorium) if not n.startswith("__")]
    assert public == ALL
    assert not any(callable(v) and not isinstance(v, type) for v in vars(mensorium).values())


def test_reimport_returns_the_same_module():
    cls = mensorium.Distance
    del sys.modules["mensorium"]
    try:
        import mensorium as again
        assert again is mensorium
        assert again.Distance is cls
    finally:
        sys.modules["mensorium"] = mensorium


@pytest.mark.parametrize("name", ALL)
def test_class_is_a_closed_builtin_type(name):
    cls = getattr(mensorium, name)
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == name
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    assert cls.__hash__ is None


def test_signatures_and_docs():
    assert Distance.__text_signature__ == "(value, unit)"
    assert mensorium.Vector3.__text_signature__ == "(x, y, z, unit=None)"
    assert mensorium.Matrix3.__text_signature__ == "(data=None, unit=None)"
    assert DistanceUnit.__doc__ is None
    assert Distance.zero.__text_signature__ == "($cls)"
    assert Distance.close_abs.__text_signature__ == "($self, other, threshold)"
    assert Distance.r_e.__text_signature__ == "()"
    assert Distance.to.__doc__ is None


def test_class_dictionary_order():
    methods = [n for n in vars(Distance) if not n.startswith("_")]
    assert methods == ["a_0", "r_e", "zero", "close_abs", "close_rel", "to"]
    variants = [n for n in vars(DistanceUnit) if not n.startswith("_")]
    assert variants[0] == "km" and variants[-1] == "jupiter_radius" and len(variants) == 24
    assert list(vars(DistanceUnit))[-1] == "jupiter_radius"


@pytest.mark.parametrize("obj, size", [
    (Distance(1.0, DistanceUnit.m), 40),
    (DistanceUnit.km, 32),
    (lambda: mensorium.ChargeUnit.C, 24),
])
def test_instance_sizes(obj, size):
    obj = obj() if callable(obj) else obj
    assert sys.getsizeof(obj) == size


@pytest.mark.parametrize("obj", [Distance(1.0, DistanceUnit.m), DistanceUnit.km])
def test_instances_take_no_attributes_weak_references_or_hashes(obj):
    with pytest.raises(AttributeError):
        obj.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(obj)
    with pytest.raises(TypeError):
        hash(obj)
    with pytest.raises(TypeError):
        {obj: 1}


def test_class_attributes_can_be_rebound():
    original = DistanceUnit.km
    try:
        DistanceUnit.km = 1
        assert DistanceUnit.km == 1
    finally:
        DistanceUnit.km = original
    assert DistanceUnit.km is original


def test_objects_release_their_class():
    d = Distance(1.0, DistanceUnit.m)
    gc.collect()
    before = sys.getrefcount(Distance), sys.getrefcount(DistanceUnit.m)
    for _ in range(100):
        r = d * 2.0
        r = -d
        r = d + d
        r = repr(d)
        r = d.to(DistanceUnit.km)
        del r
    assert (sys.getrefcount(Distance), sys.getrefcount(DistanceUnit.m)) == before


def run_python(code, **kwargs):
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60, **kwargs)


# The sanitizer build runs with its runtime preloaded; it keeps its own
# books of memory, so limits on memory and a malloc of our own do not apply.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


def test_second_interpreter_is_refused():
    code = """
import mensorium
try:
    import _interpreters as interp
except ImportError:
    import _xxsubinterpreters as interp
try:
    cid = interp.create(interp.new_config("legacy")) if hasattr(interp, "new_config") else interp.create(isolated=False)
except TypeError:
    cid = interp.create()
script = "try:\\n import mensorium\\n print('imported')\\nexcept ImportError as e:\\n print('ImportError', e)"
result = interp.run_string(cid, script)
"""
    r = run_python(code)
    assert r.stdout.startswith("ImportError"), r.stdout + r.stderr


FAILURE_SETUP = """
import sys
import mensorium
from mensorium import Distance, DistanceUnit
"""


def test_failure_exception_from_a_failed_allocation_keeps_the_interpreter_usable():
    code = FAILURE_SETUP + """
import _testcapi
d = Distance(1.0, DistanceUnit.m)
try:
    _testcapi.set_nomemory(0, 1)
    try:
        r = d * 2.0
    finally:
        _testcapi.remove_mem_hooks()
except Exception as e:
    print("caught as Exception", type(e))
except BaseException as e:
    t = type(e)
    print("failure", t.__module__, t.__qualname__, issubclass(t, Exception), t.__mro__[1].__name__)
print(d * 2.0)
"""
    r = run_python(code)
    assert "failure mensorium_internal InternalFailure False BaseException" in r.stdout, r.stdout + r.stderr
    assert r.stdout.strip().endswith("2000 mm")
    assert "src/quantities/distance" in r.stderr


def test_failure_exception_raised_by_a_hook_is_resumed_with_its_text():
    code = FAILURE_SETUP + """
import _testcapi
d = Distance(1.0, DistanceUnit.m)
try:
    _testcapi.set_nomemory(0, 1)
    try:
        d * 2.0
    finally:
        _testcapi.remove_mem_hooks()
except BaseException as e:
    Failure = type(e)

class Hook:
    def __float__(self):
        raise Failure(self.text)

# the text comes back exactly, NULs and lone surrogates included
for text in ["boom from a hook", "nul\\0inside", "lone \\udcff surrogate"]:
    hook = Hook()
    hook.text = text
    try:
        Distance(hook, DistanceUnit.m)
    except Exception:
        print("wrongly caught")
    except BaseException as e:
        print("resumed", type(e) is Failure, e.args == (text,), ascii(e.args))
"""
    r = run_python(code)
    assert r.stdout.splitlines() == [
        "resumed True True ('boom from a hook',)",
        "resumed True True ('nul\\x00inside',)",
        "resumed True True ('lone \\udcff surrogate',)",
    ], r.stdout + r.stderr
    assert "Python stack trace below:" in r.stderr


@pytest.mark.skipif(SANITIZED, reason="the sanitizer runtime reserves memory beyond any address-space limit")
def test_memory_exhaustion_ends_in_an_exception():
    # The first C++ exception thrown on a thread needs the runtime's
    # per-thread storage; made at import, it is there when memory runs out.
    code = """
import resource
import mensorium
d = mensorium.Distance(1.0, mensorium.DistanceUnit.m)
with open("/proc/self/status") as f:
    size = next(int(line.split()[1]) for line in f if line.startswith("VmSize")) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + 64 * 2**20, resource.RLIM_INFINITY))
kept = []
try:
    while True:
        kept.append(d * d)
except BaseException as e:
    t = type(e)
    del kept
    print(t.__qualname__)
print(d * d)
"""
    r = run_python(code)
    assert r.returncode == 0, r.stdout + r.stderr
    assert r.stdout.split("\n")[0] in ("MemoryError", "InternalFailure"), r.stdout + r.stderr
    assert r.stdout.split("\n")[1] == "1000000 mm²"


def test_the_process_terminate_handler_is_left_alone():
    code = """
import ctypes
get_terminate = ctypes.CDLL("libstdc++.so.6")._ZSt13get_terminatev
get_terminate.restype = ctypes.c_void_p
before = get_terminate()
import mensorium
mensorium.Distance(1, mensorium.DistanceUnit.m) * 2.0
print(get_terminate() == before)
"""
    r = run_python(code)
    assert r.stdout == "True\n", r.stdout + r.stderr


MALLOC_SHIM = r"""
#include <stddef.h>
extern void* __libc_malloc(size_t);
static size_t fail_size;
void fail_next_malloc_of(size_t n) { fail_size = n; }
void* malloc(size_t n) {
    if (fail_size && n == fail_size) {
        fail_size = 0;
        return NULL;
    }
    return __libc_malloc(n);
}
"""


@pytest.mark.skipif(SANITIZED, reason="the sanitizer runtime replaces malloc")
def test_an_allocation_failure_of_the_cpp_library_is_reported_at_its_place(tmp_path):
    compiler = shutil.which("cc") or shutil.which("gcc")
    if not compiler:
        pytest.skip("no C compiler")
    (tmp_path / "shim.c").write_text(MALLOC_SHIM)
    subprocess.run([compiler, "-shared", "-fPIC", "-o", str(tmp_path / "shim.so"), str(tmp_path / "shim.c")],
                   check=True)
    # A matrix text longer than the stack buffer grows it to 896 bytes on the heap.
    code = """
import ctypes
import mensorium as M
m = M.Matrix3([[1e300] * 3] * 3, M.DistanceUnit.m)
ctypes.CDLL(None).fail_next_malloc_of(896)
try:
    repr(m)
except BaseException as e:
    print(type(e).__qualname__, e.args)
print(len(repr(m)))
"""
    r = run_python(code, env=dict(os.environ, LD_PRELOAD=str(tmp_path / "shim.so")))
    assert r.stdout.splitlines() == ["InternalFailure ('out of memory',)", "2957"], r.stdout + r.stderr
    assert "mensorium: internal failure at src/linalg/matrix3_py:" in r.stderr
    assert r.stderr.endswith(": out of memory\n")


def test_the_module_uses_no_static_tls():
    # A module that needs the static TLS block cannot be loaded late into a
    # process that has used it up.
    readelf = shutil.which("readelf")
    if not readelf:
        pytest.skip("readelf is not available")
    r = subprocess.run([readelf, "-d", mensorium.__file__], capture_output=True, text=True, check=True)
    assert "STATIC_TLS" not in r.stdout


def test_only_the_entry_point_is_exported():
    r = subprocess.run(["nm", "-D", "--defined-only", mensorium.__file__], capture_output=True, text=True)
    if r.returncode != 0:
        pytest.skip("nm is not available")
    exported = [line.split()[-1] for line in r.stdout.splitlines() if line.split()[1:2] != ["A"]]
    assert exported == ["PyInit_mensorium"]


RUNAWAY_PATHS = {
    "d * h": "M.Distance(1, U.m) * h",
    "h * d": "h * M.Distance(1, U.m)",
    "d / h": "M.Distance(1, U.m) / h",
    "v * h": "M.Vector3(1, 2, 3) * h",
    "v[0] = h": "M.Vector3(1, 2, 3).__setitem__(0, h)",
    "m[0, 0] = h": "M.Matrix3().__setitem__((0, 0), h)",
    "Vector3(h, 1, 1)": "M.Vector3(h, 1, 1)",
    "Vector3(h, 1, 1, unit)": "M.Vector3(h, 1, 1, U.m)",
    "Matrix3(nested list)": "M.Matrix3([[h, 1, 1], [1, 1, 1], [1, 1, 1]])",
    "Distance(h, unit)": "M.Distance(h, U.m)",
    "unit == h": "U.m == h",
}


@pytest.mark.parametrize("path", RUNAWAY_PATHS)
def test_a_hook_that_reenters_without_end_stops_at_the_recursion_limit(path):
    # Every failed number reading used to be retried with the next reading,
    # doubling the work at each level of nesting: the call never returned.
    code = f"""
import mensorium as M
U = M.DistanceUnit
def call(h):
    {RUNAWAY_PATHS[path]}
class Runaway:
    def __float__(self):
        call(Runaway())
        return 1.0
    __index__ = __float__
try:
    call(Runaway())
except RecursionError:
    print("RecursionError")
"""
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=30)
    assert r.stdout == "RecursionError\n", r.stdout + r.stderr
