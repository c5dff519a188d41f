// The ceiling the runner is measured against: the least a step interpreter
// over the same decimal type can do for the benchmark loop. An array of
// decoded steps, one switch, a four-level stack with lift, two registers,
// and ISG taking its counter apart in decimal at every step, as any
// interpreter of the calculator's counters must (the register may have been
// changed by another step). No store, no text, no trace, no display.
#pragma once

#include <vector>

#include "base/decimal.h"

namespace zelvan::bench {

struct ceilingstep {
  enum class op { label, number, store_add, isg, gto } what;
  int reg = 0;     // store_add, isg
  int target = 0;  // gto: index of the step
  decimal number;  // number
};

class ceiling {
 public:
  explicit ceiling(std::vector<ceilingstep> program) : program_(std::move(program)) {}

  decimal registers[2];
  decimal stack[4];  // X, Y, Z, T
  bool lift = true;

  // Runs from step 0 for `steps` steps (or to the end); returns the steps run.
  long run(long steps) {
    int pc = 0;
    const int n = int(program_.size());
    long done = 0;
    while (done < steps && pc < n) {
      const ceilingstep& s = program_[size_t(pc)];
      ++done;
      switch (s.what) {
        case ceilingstep::op::label: ++pc; break;
        case ceilingstep::op::number:
          if (lift) {
            stack[3] = stack[2];
            stack[2] = stack[1];
            stack[1] = stack[0];
          }
          stack[0] = s.number;
          lift = true;
          ++pc;
          break;
        case ceilingstep::op::store_add:
          registers[s.reg] = registers[s.reg] + stack[0];
          ++pc;
          break;
        case ceilingstep::op::isg: {
          const decimal v = registers[s.reg];
          const decimal a = v.abs();
          const decimal f = a.frac();
          const decimal w = f * decimal(1000);
          const decimal fff = w.trunc();
          decimal ii = ((w - fff) * decimal(100)).trunc();
          if (ii.iszero()) ii = decimal(1);
          decimal counter, nv;
          if (!v.negative()) {
            nv = v + ii;
            counter = nv.trunc();
          } else {
            counter = -a.trunc() + ii;
            nv = counter.negative() ? -(-counter + f) : counter + f;
          }
          registers[s.reg] = nv;
          pc += counter > fff ? 2 : 1;
          break;
        }
        case ceilingstep::op::gto: pc = s.target; break;
      }
    }
    return done;
  }

 private:
  std::vector<ceilingstep> program_;
};

}  // namespace zelvan::bench
