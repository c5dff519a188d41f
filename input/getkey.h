// GETKEY and the keys. Each key of the calculator is a command of the table
// under its key code's name ("key01" ... "key04" for the top row, "key11"
// ... "key84" by row and column), so the runner can resume with R/S and OFF
// can switch off with ON; the key table of input/keys.cpp holds the handlers
// below, one per key code, each of which runs its key's command.
#pragma once

#include "state/commands.h"

namespace zelvan {

// Starts a GETKEY: the next key is captured as its code into X; after 10
// seconds without a key X gets 0.
outcome wait_for_key(const argument&);
// The GETKEY time-out (timer 4).
outcome end_key_wait(const argument&);
// GETKEYX: waits up to X seconds (under 100) for a key; Y takes the key
// code and X the character code it types, whatever the lift says, and
// LAST X the time. The shift key only switches the shift on or off.
outcome wait_for_key_with_code(const argument&);
// A key taken by a waiting GETKEYX (true), and its time-out.
bool captured_by_getkeyx(int code);
void end_getkeyx_wait();

// The keys' commands. Each key sets the lift through what it runs (number
// entry, the function it calls), so its own effect is the routine's.
outcome key_on(const argument&);            // 01 ON
outcome key_user(const argument&);          // 02 USER
outcome key_program_mode(const argument&);  // 03 PRGM
outcome key_alpha_mode(const argument&);    // 04 ALPHA
outcome key_sigma_plus(const argument&);    // 11 Σ+, Σ−
outcome key_reciprocal(const argument&);    // 12 1/X, Y^X
outcome key_square_root(const argument&);   // 13 √X, X^2
outcome key_log(const argument&);           // 14 LOG, 10^X
outcome key_ln(const argument&);            // 15 LN, E^X
outcome key_swap_xy(const argument&);       // 21 X<>Y, CLΣ
outcome key_roll_down(const argument&);     // 22 R↓, %
outcome key_sin(const argument&);           // 23 SIN, ASIN
outcome key_cos(const argument&);           // 24 COS, ACOS
outcome key_tan(const argument&);           // 25 TAN, ATAN
outcome key_shift(const argument&);         // 31 shift
outcome key_xeq(const argument&);           // 32 XEQ, ASN
outcome key_sto(const argument&);           // 33 STO, LBL
outcome key_rcl(const argument&);           // 34 RCL, GTO
outcome key_sst(const argument&);           // 35 SST, BST
outcome key_enter(const argument&);         // 41 ENTER, CAT
outcome key_chs(const argument&);           // 42 CHS, ISG
outcome key_eex(const argument&);           // 43 EEX, RTN
outcome key_back_arrow(const argument&);    // 44 back-arrow, CLX
outcome key_minus(const argument&);         // 51 −, X=Y?
outcome key_7(const argument&);             // 52 7, SF
outcome key_8(const argument&);             // 53 8, CF
outcome key_9(const argument&);             // 54 9, FS?
outcome key_plus(const argument&);          // 61 +, X<=Y?
outcome key_4(const argument&);             // 62 4, BEEP
outcome key_5(const argument&);             // 63 5, P-R
outcome key_6(const argument&);             // 64 6, R-P
outcome key_times(const argument&);         // 71 ×, X>Y?
outcome key_1(const argument&);             // 72 1, FIX
outcome key_2(const argument&);             // 73 2, SCI
outcome key_3(const argument&);             // 74 3, ENG
outcome key_divide(const argument&);        // 81 ÷, X=0?
outcome key_0(const argument&);             // 82 0, PI
outcome key_point(const argument&);         // 83 point, LASTX
outcome key_run_stop(const argument&);      // 84 R/S, VIEW

// The key table's handlers, by key code.
void key01();
void key02();
void key03();
void key04();
void key11();
void key12();
void key13();
void key14();
void key15();
void key21();
void key22();
void key23();
void key24();
void key25();
void key31();
void key32();
void key33();
void key34();
void key35();
void key41();
void key42();
void key43();
void key44();
void key51();
void key52();
void key53();
void key54();
void key61();
void key62();
void key63();
void key64();
void key71();
void key72();
void key73();
void key74();
void key81();
void key82();
void key83();
void key84();

}  // namespace zelvan
