// The record stores: numbered records with fixed fields and a current record,
// one SQLite database file per store. This is the header the other layers
// include; the parts of the store layer have headers of their own:
//
//   recordstore.h    a store: its records, cursor and fields, its file, its
//                    transactions and its text files
//   operationlock.h  operation boundaries and the working folder's lock
//   registry.h       the calculator's stores, by name
//
// On disk a store is a plain SQLite table named after its file ("mem" in
// mem.41c): one row per record, one typed column per field, a column for the
// deleted mark and an order key, so that record numbers are positions and
// inserting a record writes one row. The field definitions and the current
// record sit in two small tables beside it; README.md describes the layout
// for users' own tools.
//
// A store keeps all its records in memory. Each operation (a key press, a
// timer tick, a window edit, a slice of a running program) starts with
// db::beginop(), which takes the working folder's operation lock (so the
// operations of all instances on a folder run one after another) and makes
// every store check on its first use whether another instance committed
// meanwhile (PRAGMA data_version) and reload if so. It ends with
// db::commitop(), which writes the changed fields back, one BEGIN
// IMMEDIATE ... COMMIT per store, and releases the lock. A commit that fails
// is rolled back in the file and in memory alike. So other instances only
// ever see whole operations, and a process killed at any moment leaves each
// file at an operation boundary; the redo journal (redojournal.h) makes an
// operation over several stores whole again after such a kill.
//
// Opening: shared (any number of instances) or exclusive (only this one; the
// operations that empty, compact or restructure a store need it). Both are a
// flock() on a lock file beside the database, so an exclusive open fails at
// once while any other instance has the store open, and a shared open waits
// briefly while an exclusive holder finishes.
#pragma once

#include "store/operationlock.h"
#include "store/recordstore.h"
#include "store/registry.h"
