// The data registers (one record of the memoria store per register, each
// row with 25 further columns) and the address forms every function with a
// register parameter shares: nn, IND nn, a stack letter, IND and a stack
// letter, and through IND a fractional address n.cc that names column cc.
#pragma once

#include <string>

#include "base/decimal.h"

namespace zelvan {

// The nine stack registers a parameter may name.
inline constexpr const char* kstackletters = "XYZTLMNOP";

// What an address names: a stack register, or one cell of a data register.
struct regref {
  bool stack = false;
  std::string field;  // "x" ... "p", or "mem", "mem1" ... "mem25"
  int reg = -1;       // the register number, for a data register
};

// The value a parameter gives before it is taken as an address: two digits,
// the value of data register nn after "IND ", or the value of a stack
// register after "IND " (one of `indletters`); or a bare stack letter.
enum class paramkind { none, number, letter };
paramkind resolvevalue(const std::string& text, size_t pos, const char* indletters, double& value,
                       char& letter);

// Resolves the address whose parameter starts at `pos` of `text` (0-based;
// 4 for «STO 05»). With `columns` false a fractional address names nothing
// (X<> has no column form). False, with "NONEXISTENT" on show and nothing
// changed, when the address names no register, column or stack register.
bool resolveaddress(const std::string& text, size_t pos, regref& r, bool columns = true);

// Read and write an operand without moving any store's cursor.
std::string refget(const regref& r);
void refput(const regref& r, const std::string& value);
decimal refval(const regref& r);

// The number of data registers (the SIZE).
int regcount();
// The largest SIZE the register store is allowed to take.
inline constexpr int kmaxsize = 9999;

void prsto();
void prrcl();
void prstomas();
void prstomenos();
void prstopor();
void prstodivide();
void prstomax();
void prxintmm();
void prsize();
void psize();
void cualsize();
void clrg();
void clrgx();
void regmove();
void regswap();

}  // namespace zelvan
