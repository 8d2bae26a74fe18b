// The process-wide table of array borrows.  NumPy keeps no record of who is
// reading or writing an array's memory, so the module keeps its own: an
// input array is registered as read-borrowed while its values are copied,
// and a borrow is refused when it would meet a conflicting one on the same
// memory.  The table is plain C++ (no Python calls) and is used only with
// the interpreter lock held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mensorium {

// A byte range [start, end) of the memory owned by `base` (the object at the
// end of an array's chain of bases).
struct ArrayRegion {
    const void* base;
    uintptr_t start;
    uintptr_t end;

    bool operator==(const ArrayRegion&) const = default;
    // Whether the two ranges share a byte (an empty range shares none).
    bool overlaps(const ArrayRegion& o) const {
        return base == o.base && (start > o.start ? start : o.start) < (end < o.end ? end : o.end);
    }
};

enum class BorrowMode : uint8_t { Read, Write };

class ArrayBorrowTable {
public:
    // Registers a borrow of `region`.  A read borrow is refused only while a
    // write borrow of an overlapping region is held; a write borrow is
    // refused while any borrow of an overlapping region is held.  False
    // when refused (nothing registered).
    bool acquire(const ArrayRegion& region, BorrowMode mode);
    // Gives back one borrow registered by `acquire` with the same arguments.
    void release(const ArrayRegion& region, BorrowMode mode);
    // Number of distinct registered (region, mode) entries.
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        ArrayRegion region;
        BorrowMode mode;
        uint32_t count;
    };
    // Kept small (one entry per array being read at the moment); the vector
    // keeps its capacity, so registering allocates only the first time.
    std::vector<Entry> entries_;
};

// The module's one table.
ArrayBorrowTable& array_borrows();

}  // namespace mensorium
