// Date, time, the clock display and the stopwatch, all read from the
// platform clock; the clock display and the stopwatch are driven by the
// window's clock and stopwatch timers.
#pragma once

namespace zelvan {

// The calendar the date functions count in: whether y-m-d names a day, and
// its day of the week (0 Sunday ... 6 Saturday).
bool isdate(long y, long m, long d);
int weekdayof(long y, long m, long d);

void date();
void time();
void dow();
void dateplus();
void ddays();
void adate();
void atime();
void atime24();
void mdy();
void dmy();
void clk12();
void clk24();
void clktd();
void clkt();
void seconds();
void clock();
void sw();
// The stopwatch keys: R/S starts or stops it, ENTER stores a split time.
void swrs();
void swsplit();
// Timer events: the clock display once a second, the stopwatch ten times.
void clocktick();
void swtick();

}  // namespace zelvan
