// The table of array borrows.
#include "linalg/array_borrows.hpp"

namespace mensorium {

// The loop checks every entry before deciding, so a conflicting overlap anywhere refuses the
// borrow even when an identical entry exists. A repeat of an identical borrow only raises that
// entry's count: two reads of one region leave one entry with count 2.
bool ArrayBorrowTable::acquire(const ArrayRegion& region, BorrowMode mode) {
    Entry* same = nullptr;
    for (Entry& e : entries_) {
        if (e.region.overlaps(region) && (mode == BorrowMode::Write || e.mode == BorrowMode::Write)) return false;
        if (e.region == region && e.mode == mode) same = &e;
    }
    if (same) {
        ++same->count;
        return true;
    }
    entries_.push_back({region, mode, 1});
    return true;
}

// An emptied entry is overwritten by the last one and the vector shrinks, so entry order is not
// kept. A release that matches no entry does nothing.
void ArrayBorrowTable::release(const ArrayRegion& region, BorrowMode mode) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.region == region && e.mode == mode) {
            if (--e.count == 0) {
                e = entries_.back();
                entries_.pop_back();
            }
            return;
        }
    }
}

// A function-local static, built on the first call and shared by every caller after that.
ArrayBorrowTable& array_borrows() {
    static ArrayBorrowTable table;
    return table;
}

}  // namespace mensorium
