#include "input/pckeys.h"

#include "base/host.h"
#include "input/keys.h"
#include "state/calcstate.h"

namespace zelvan {

namespace {

struct pcmapping {
  int pc;
  int key;
};

// The keys that are not letters: the top keys on the function keys, the
// numeric keys on the digits and operators, and the punctuation the alpha
// keyboard prints on the same keys.
constexpr pcmapping kmapping[] = {
    {pckey::f1, calckey::shift},      {pckey::f2, calckey::on},
    {pckey::f3, calckey::user},       {pckey::f4, calckey::prgm},
    {pckey::f5, calckey::alpha},      {pckey::f6, calckey::sst},
    {pckey::f7, calckey::runstop},    {pckey::f8, calckey::digit0},
    {pckey::end, calckey::enter},     {pckey::enter, calckey::enter},
    {pckey::backspace, calckey::back}, {' ', calckey::digit0},
    {'*', calckey::multiply},         {'+', calckey::add},
    {'-', calckey::subtract},         {'/', calckey::divide},
    {':', calckey::divide},           {',', calckey::point},
    {'.', calckey::point},            {'=', calckey::digit2},
    {'?', calckey::digit3},           {'0', calckey::digit0},
    {'1', calckey::digit1},           {'2', calckey::digit2},
    {'3', calckey::digit3},           {'4', calckey::digit4},
    {'5', calckey::digit5},           {'6', calckey::digit6},
    {'7', calckey::digit7},           {'8', calckey::digit8},
    {'9', calckey::digit9},
};

// The keys of the letters A to Z, as printed under the calculator's keys.
constexpr int kletters[26] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 32, 33, 34,
                              41, 42, 43, 51, 52, 53, 54, 61, 62, 63, 64, 71, 72};

}  // namespace

int pckeytarget(int c) {
  for (const pcmapping& m : kmapping)
    if (m.pc == c) return m.key;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 'A' && c <= 'Z') return kletters[c - 'A'];
  return 0;
}

void switchturbo() { cs.turbo_mode = !cs.turbo_mode; }

void switchfrontbuttons() { current_host().toggle_front_buttons(); }

}  // namespace zelvan
