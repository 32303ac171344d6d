/*
 * Every change ends in `set_filetime`, the one place that writes the three stored forms, and it
 * writes them only after the conversion has succeeded. Setters for part of the value copy the
 * current fields, replace some and pass the whole set through `set_systemtime`. Text is read into
 * a copy first, so a failure at any step leaves the object as it was.
 */
#include "foundation/date_time.h"

#include <limits>

#include "foundation/text_parsing.h"

namespace {

bool fits_field(int value) {
    // Checked before the casts to 16 bits, which would wrap: 65537 would become month 1 and pass
    // as valid.
    return value >= 0 && value <= std::numeric_limits<uint16_t>::max();
}

void append_two_digits(std::string& out, int value) {
    if (value < 10) {
        out += '0';
    }
    out += std::to_string(value);
}

}  // namespace

DateTime::DateTime(const SYSTEMTIME& fields) {
    // Starts from the default fields, so the source's day of week is not taken over; the trip
    // through the file time works it out from the date.
    SYSTEMTIME wanted = m_system;
    wanted.year = fields.year;
    wanted.month = fields.month;
    wanted.day = fields.day;
    wanted.hour = fields.hour;
    wanted.minute = fields.minute;
    wanted.second = fields.second;
    wanted.milliseconds = 0;
    set_systemtime(wanted);
}

DateTime DateTime::now() {
    DateTime result;
    // The result can be ignored, as a failed set leaves `result` at the default value.
    result.set_systemtime(device::local_time());
    return result;
}

DateTime DateTime::from_unix_time(int64_t seconds, uint32_t nanoseconds) {
    DateTime result;
    result.set_systemtime(device::local_time_of_unix(seconds, nanoseconds));
    return result;
}

bool DateTime::set_date(int year, int month, int day) {
    if (!fits_field(year) || !fits_field(month) || !fits_field(day)) {
        return false;
    }
    SYSTEMTIME wanted = m_system;
    wanted.year = static_cast<uint16_t>(year);
    wanted.month = static_cast<uint16_t>(month);
    wanted.day = static_cast<uint16_t>(day);
    return set_systemtime(wanted);
}

bool DateTime::set_time(int hour, int minute, int second) {
    if (!fits_field(hour) || !fits_field(minute) || !fits_field(second)) {
        return false;
    }
    SYSTEMTIME wanted = m_system;
    wanted.hour = static_cast<uint16_t>(hour);
    wanted.minute = static_cast<uint16_t>(minute);
    wanted.second = static_cast<uint16_t>(second);
    return set_systemtime(wanted);
}

bool DateTime::set_systemtime(const SYSTEMTIME& fields) {
    FILETIME file;
    if (!device::system_time_to_file_time(fields, file)) {
        return false;
    }
    // Going back through the file time also gives the day of week that belongs to the date.
    return set_filetime(file);
}

bool DateTime::set_filetime(const FILETIME& time) {
    SYSTEMTIME fields;
    if (!device::file_time_to_system_time(time, fields)) {
        return false;
    }
    m_system = fields;
    m_file = time;
    // The comparison operators look at this number alone, so it has to change together with the
    // other two forms.
    m_value = device::file_time_value(time);
    return true;
}

bool DateTime::to_text(std::string& out) const {
    out += std::to_string(year());
    for (const int field : {month(), day(), hour(), minute(), second()}) {
        out += ' ';
        append_two_digits(out, field);
    }
    return true;
}

const wchar_t* DateTime::from_text(const wchar_t* first, const wchar_t* last) {
    int numbers[6] = {};
    const wchar_t* position = first;
    for (int& number : numbers) {
        // Each number is read from where the one before ended; a null position means that no
        // number was found.
        position = position != nullptr ? liba::text_to_int(number, position, last) : nullptr;
        if (position == nullptr) {
            return nullptr;
        }
    }
    // A copy is needed because the date may be accepted and the time then refused, as in "2007 03
    // 05 24 00 00". It also keeps the current milliseconds, which the text does not carry.
    DateTime wanted = *this;
    if (!wanted.set_date(numbers[0], numbers[1], numbers[2]) ||
        !wanted.set_time(numbers[3], numbers[4], numbers[5])) {
        return nullptr;
    }
    *this = wanted;
    return position;
}
