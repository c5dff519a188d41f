// The data registers (one record of the memoria store per register, each
// row with 25 further columns) and the address forms every function with a
// register parameter shares: nn, IND nn, a stack letter, IND and a stack
// letter, and through IND a fractional address n.cc that names column cc.
#pragma once

#include <string>

#include "base/decimal.h"
#include "state/commands.h"
#include "state/value.h"

namespace zelvan {

// The nine stack registers a parameter may name.
inline constexpr const char* kstackletters = "XYZTLMNOP";

// What an address names: a stack register, or one cell of a data register.
struct regref {
  bool stack = false;
  stack_register letter = stack_register::x;  // for a stack register
  int reg = -1;     // the register number, for a data register
  int column = 0;   // 0: the register itself; 1 to 25: a column of its row
};

// The value a parameter gives before it is taken as an address: its
// number, the value of the data register it names after IND, or the value
// of a stack register after IND (one of `indletters`); or a stack letter
// (a bare one as a step keeps it, «STO X», or "ST X").
enum class paramkind { none, number, letter };
paramkind resolve_value(const argument& a, const char* indletters, decimal& value, char& letter);
// The stack register an argument names directly, 0 when none.
char stack_letter_of(const argument& a);

// The operand an argument names. With `columns` false a fractional
// address names nothing (X<> has no column form). False, with nothing
// changed, when it names no register, column or stack register (the
// caller fails with "NONEXISTENT").
bool resolve_address(const argument& a, regref& r, bool columns = true);

// The same from a whole command text, the parameter starting at `pos`
// (0-based; 4 for «STO 05»), for the routines that still read one. A
// failure shows nothing: the caller fails with "NONEXISTENT", so that the
// error takes the one path where flag 25 is honoured.
paramkind resolvevalue(const std::string& text, size_t pos, const char* indletters, decimal& value,
                       char& letter);
bool resolveaddress(const std::string& text, size_t pos, regref& r, bool columns = true);

// Read and write an operand without moving any store's cursor.
const value& operand_value(const regref& r);
void set_operand_value(const regref& r, const value& v);

// The number of data registers (the SIZE).
int regcount();
// Configuration record 35: whether a fractional indirect address names a
// column (the default) or, set to 0, its integer part the register.
bool fractions_name_columns();
// The largest SIZE the register store is allowed to take.
inline constexpr int kmaxsize = 9999;

// STO, RCL and the store arithmetic ST+ ST- ST* ST/ ST^, X<>; SIZE (its
// digits), PSIZE (the size in X), SIZE?; CLRG, CLRGX (bbb.eeeii in X),
// REGMOVE and REGSWAP (sss.dddnnn in X).
outcome store_register(const argument&);
outcome recall_register(const argument&);
outcome store_add(const argument&);
outcome store_subtract(const argument&);
outcome store_multiply(const argument&);
outcome store_divide(const argument&);
outcome store_power(const argument&);
outcome swap_x_register(const argument&);
outcome set_size(const argument&);
outcome size_from_x(const argument&);
outcome size_query(const argument&);
outcome clear_registers(const argument&);
outcome clear_register_block(const argument&);
outcome move_registers(const argument&);
outcome swap_registers(const argument&);

}  // namespace zelvan
