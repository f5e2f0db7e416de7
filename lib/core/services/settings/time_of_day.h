#pragma once

namespace quillora {

// A time of day without a date (the task reminder time).
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

}  // namespace quillora
