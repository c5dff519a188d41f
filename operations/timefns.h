// Date, time, the clock display and the stopwatch, all read from the
// platform clock; the clock display and the stopwatch are driven by the
// window's clock and stopwatch timers.
#pragma once

#include "state/commands.h"

namespace zelvan {

// The calendar the date functions count in: whether y-m-d names a day, and
// its day of the week (0 Sunday ... 6 Saturday).
bool is_calendar_date(long y, long m, long d);
int weekday_of(long y, long m, long d);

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
// The stopwatch keys: R/S starts or stops it, ENTER stores a split time.
outcome start_or_stop_stopwatch(const argument&);
outcome store_split_time(const argument&);
// Timer events: the clock display once a second, the stopwatch ten times.
outcome tick_clock_display(const argument&);
outcome tick_stopwatch(const argument&);

}  // namespace zelvan
