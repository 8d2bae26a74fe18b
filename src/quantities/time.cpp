// Time: held and printed in seconds.
#include "../quantity_class.hpp"

namespace mensorium {

inline constexpr QuantityClassData<10> kTime{
    .kind = Kind::Time,
    .name = "Time",
    .unit_name = "TimeUnit",
    .source = "src/quantities/time",
    .unit_names = {"ns", "us", "ms", "s", "min", "h", "day", "week", "month", "year"},
    .units = {{
        {-9, 9, 1.0},         // ns
        {-6, 6, 1.0},         // us
        {-3, 3, 1.0},         // ms
        {0, 0, 1.0},          // s
        {1, -1, 6.0},         // min
        {3, -3, 3.6},         // h
        {4, -4, 8.64},        // day
        {5, -5, 6.048},       // week
        {6, -6, 2.62800288},  // month (not a twelfth of the year below)
        {7, -7, 3.1556952},   // year
    }},
    .display_offset = 0,
    .display_divisor = 1.0,
    .symbol = "s",
    .blank = true,
};

}  // namespace mensorium

MENSORIUM_QUANTITY_CLASS(mensorium::kTime)
