// Date, time, the clock display and the stopwatch, all read from the
// platform clock; the clock display and the stopwatch are driven by the
// window's clock and stopwatch timers.
#pragma once

#include <string>

#include "base/host.h"
#include "state/commands.h"
#include "state/value.h"

namespace zelvan {

// The calendar the date functions count in: whether y-m-d names a day, and
// its day of the week (0 Sunday ... 6 Saturday).
bool is_calendar_date(long y, long m, long d);
int weekday_of(long y, long m, long d);

// The calculator's clock: the PC clock moved by the offset that SETIME,
// SETDATE, T+X and CORRECT keep in configuration, with the accuracy
// factor's correction; and the same as hundredths since 1970.
clockreading calculator_clock();
long long calculator_clock_hundredths();
// X read as the time functions read it: a time of day (negative is PM), an
// H.MMSSss count of at most `most_hours` hours, a date of the current
// format as a day number (days since 1970). False for what is none.
bool read_time_of_day(const value& x, long long& hundredths);
bool read_hms(const value& x, long most_hours, long long& hundredths);
bool read_date(const value& x, long long& day);
// The date number of a day in the current format (1.012030), and H.MMSSss
// of hundredths (7.3, -0.0130).
std::string date_number_of_day(long long day);
std::string hms_text(long long hundredths);

outcome recall_date(const argument&);                // DATE
outcome recall_time(const argument&);                // TIME
outcome day_of_week(const argument&);                // DOW
outcome add_days_to_date(const argument&);           // DATE+
outcome days_between_dates(const argument&);         // DDAYS
outcome append_date_to_alpha(const argument&);       // ADATE
outcome append_time_to_alpha(const argument&);       // ATIME
outcome append_24_hour_time_to_alpha(const argument&);  // ATIME24
outcome set_month_day_year(const argument&);         // MDY
outcome set_day_month_year(const argument&);         // DMY
outcome set_12_hour_clock(const argument&);          // CLK12
outcome set_24_hour_clock(const argument&);          // CLK24
outcome clock_shows_date(const argument&);           // CLKTD
outcome clock_shows_time_only(const argument&);      // CLKT
outcome recall_seconds_since_midnight(const argument&);  // SECONDS
outcome start_clock_display(const argument&);        // CLOCK
outcome enter_stopwatch_mode(const argument&);       // SW
outcome set_clock_date(const argument&);            // SETDATE
outcome set_clock_time(const argument&);            // SETIME
outcome add_hours_to_clock(const argument&);        // T+X
outcome correct_clock(const argument&);             // CORRECT
outcome set_accuracy_factor(const argument&);       // SETAF
outcome recall_accuracy_factor(const argument&);    // RCLAF
outcome set_stopwatch(const argument&);             // SETSW
outcome recall_stopwatch(const argument&);          // RCLSW
outcome run_stopwatch(const argument&);             // RUNSW
outcome stop_stopwatch(const argument&);            // STOPSW
// The stopwatch keys: R/S starts or stops it, ENTER stores a split time.
outcome start_or_stop_stopwatch(const argument&);
outcome store_split_time(const argument&);
// Timer events: the clock display once a second, the stopwatch ten times.
outcome tick_clock_display(const argument&);
outcome tick_stopwatch(const argument&);
// A stopwatch started below zero and counting up to it; and whether it
// has just reached zero (true once a start), for its TIMER ALARM.
bool stopwatch_counting_to_zero();
bool stopwatch_reached_zero();

}  // namespace zelvan
