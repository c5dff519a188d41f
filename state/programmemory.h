// Program memory underneath the editing routines: the template store with
// the pointer, step numbers kept equal to record numbers, the display form
// of a step and replacing the whole program. The editing routines of the
// keyboard, the runner and XEQ share these; the decoded steps and the label
// index the program layer keeps beside them follow progversion().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

// Step n as shown: two digits below 100, three below 1000, four below 10000.
std::string stepnumber(int n);
// The step at the pointer as program mode shows it ("00 REG 999" before the
// first step), with " _" while a step keyed by name waits for its parameter.
std::string steptext();

// The pointer: the record of the current step, 0 when it stands before the
// first step (or after the last).
int pointerstep();
// Number of steps.
int stepcount();
// The text of step n, trimmed on the right ("" for no such step).
std::string steplinetext(int n);

// Inserts a step after the pointer (as step 1 when it stands before the
// first step); the pointer moves onto it.
void insertstep(std::string_view text);
// Deletes `n` steps from the pointer on; the pointer moves to the step
// before the first deleted one (to step 1 when step 1 was deleted).
void deletesteps(int n);
// Replaces program memory with `lines` in the store as it is open; the
// pointer goes to step 1. Loading a program (program/progfiles.h) wraps
// this in the reopening for this instance alone.
void replaceprogram(const std::vector<std::string>& lines);

// Every writer of the template store outside the programming routines calls
// this after changing it, so the label index and the decoded steps are
// brought up to date before they are used again.
void progchanged();
// Changes whenever program memory may have changed.
std::uint64_t progversion();

// One change of program memory as the editing routines made it, for the
// indexes kept beside it (labels, ENDs, decoded steps): they follow a step
// inserted, deleted or rewritten instead of reading all of memory again.
struct programchange {
  enum kind_t : unsigned char { insert, remove, edit } kind;
  int first;   // the first record it touched (after an insert: the new one)
  int count;   // records inserted, deleted or rewritten from `first` on
  std::uint64_t version;  // progversion() right after it
};
// The changes that took program memory from version `since` to
// progversion(), oldest first. False when they are not all known (another
// instance's commit, a writer that called progchanged()): the index is then
// built again from the store.
bool program_changes_since(std::uint64_t since, std::vector<programchange>& out);
// Rewrites the text of record `rec` in place, as a change the indexes
// follow.
void rewritestep(int rec, std::string_view text);
// Replays `changes` on `records` (record numbers in order: those deleted
// go, those after an insert or a deletion move) and gives the records whose
// text is new, numbered as memory is now: what an index reads again.
std::vector<int> follow_changes(const std::vector<programchange>& changes, std::vector<int>& records);

// Programs: an END step closes each; the steps after the last END make the
// last program. Step numbers count from 1 inside each program; the stores
// keep their record numbers.
// The first and the last record of the program that holds record r (r
// counted from 1; 1 and 0 in empty memory).
int programfirstrecord(int r);
int programlastrecord(int r);
// Record r's number inside its program.
int programstepnumber(int r);
// True for an END step, which closes a program.
bool isendstep(std::string_view text);

// Step 00 of a program: the position before its first step. For the first
// program it is the store's begin-of-store (pointerstep() 0); for the others
// the pointer stands on the program's first record, marked as standing
// before it.
bool at_step_zero();
// The first record of the current program (1 at the top of memory).
int currentprogramfirst();
// The pointer onto record r, or to the top of memory for r = 0; leaves any
// step 00.
void movepointer(int r);
// The pointer onto step 00 of the program that holds record r.
void movetostepzero(int r);

// The number of the step an insertion would create, with a trailing blank
// ("06 "): 1 before the first step and in empty program memory.
std::string nextstepprefix();

// Empties the return stack (sub1 ... sub6 of the stack record).
void clear_return_stack();

}  // namespace zelvan
