// Check of the table of array borrows, built and run by the test command
// (tools/run.sh test): reads share memory, a write excludes every overlapping
// borrow, and releases give the memory back.
#include <cstdio>
#include <cstdlib>

#include "linalg/array_borrows.hpp"

using mensorium::ArrayBorrowTable;
using mensorium::ArrayRegion;
using mensorium::BorrowMode;

namespace {

// Counts failed checks so every check still runs and the exit status can report any failure at the
// end.
int failures = 0;

void expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "array borrows: failed: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    ArrayBorrowTable t;
    int owner_a = 0, owner_b = 0;
    const ArrayRegion whole{&owner_a, 1000, 1072};
    const ArrayRegion front{&owner_a, 1000, 1024};  // inside `whole`
    const ArrayRegion back{&owner_a, 1048, 1072};   // inside `whole`, apart from `front`
    const ArrayRegion other{&owner_b, 1000, 1072};  // same addresses, other owner
    const ArrayRegion empty{&owner_a, 1030, 1030};

    expect(t.acquire(whole, BorrowMode::Read), "a first read");
    expect(t.acquire(whole, BorrowMode::Read), "a second read of the same range");
    expect(t.acquire(front, BorrowMode::Read), "a read of an overlapping range");
    // The two reads of `whole` are expected to share one entry and `front` to take a second one,
    // so the table holds 2 entries.
    expect(t.size() == 2, "one entry per distinct range");
    expect(!t.acquire(back, BorrowMode::Write), "a write that overlaps reads is refused");
    // Borrows are told apart by owner as well as address, so the same 1000 to 1072 span under
    // `owner_b` must not clash with the reads.
    expect(t.acquire(other, BorrowMode::Write), "a write of another owner's memory");
    // `empty` lies inside `whole` yet has begin equal to end, and is expected to conflict with
    // nothing.
    expect(t.acquire(empty, BorrowMode::Write), "a write of an empty range overlaps nothing");
    t.release(empty, BorrowMode::Write);
    t.release(other, BorrowMode::Write);
    t.release(front, BorrowMode::Read);
    t.release(whole, BorrowMode::Read);
    // `whole` was acquired twice but released once, so one read still blocks a write of `back`.
    expect(!t.acquire(back, BorrowMode::Write), "one read of `whole` is still held");
    t.release(whole, BorrowMode::Read);
    expect(t.size() == 0, "every release given back");

    expect(t.acquire(back, BorrowMode::Write), "a write once the reads are gone");
    expect(!t.acquire(whole, BorrowMode::Read), "a read that overlaps a write is refused");
    expect(!t.acquire(back, BorrowMode::Write), "a second write of the same range is refused");
    // `front` (1000 to 1024) ends before `back` (1048 to 1072) starts, so this read does not meet
    // the write.
    expect(t.acquire(front, BorrowMode::Read), "a read beside the write");
    t.release(front, BorrowMode::Read);
    t.release(back, BorrowMode::Write);
    expect(t.acquire(whole, BorrowMode::Read), "a read after the write is released");
    t.release(whole, BorrowMode::Read);
    expect(t.size() == 0, "the table ends empty");

    if (failures == 0) std::puts("array borrows: all checks passed");
    // Non-zero exit tells the test command that a check failed.
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
