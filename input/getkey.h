// GETKEY and the key handlers. Each handler is one key of the calculator
// (key01 ... key04 for the top row, key11 ... key84 by row and column); they
// are the keys' handlers and, by the same names, routines of the command
// table, so the runner can resume with key84 and OFF can switch off with key01.
#pragma once

namespace zelvan {

// Starts a GETKEY: the next key is captured as its code into X; after 10
// seconds without a key X gets 0.
void getkey();
// The GETKEY time-out (timer 4).
void getkeytimeout();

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
