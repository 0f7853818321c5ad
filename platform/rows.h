// Tables that give every value of an enumeration one entry, written as
// pairs of the value and its entry, in any order, and laid out at compile
// time in the values' order: a value left out or named twice stops the
// build. What is built is the entries alone, as an array written by hand
// would be.
#pragma once

template <typename Key, typename Value>
struct Row {
  Key key;
  Value value;
};

// Called only from a wrong table, which is then no constant and stops the
// build with this name in the compiler's message.
void TableNamesAValueTwice();
void TableLeavesAValueOut();
void TableNamesAValueOutside();

template <typename Key, int N, typename Value = const char*>
struct Rows {
  Value entry[N];

  constexpr const Value& operator[](int key) const { return entry[key]; }

  // The table of the pairs, each of the N values named once.
  template <int M>
  static consteval Rows Of(const Row<Key, Value> (&rows)[M]) {
    Rows table{};
    bool named[N] = {};
    for (const Row<Key, Value>& row : rows) {
      const int key = row.key;
      if (key < 0 || key >= N) {
        TableNamesAValueOutside();
      } else {
        if (named[key]) TableNamesAValueTwice();
        named[key] = true;
        table.entry[key] = row.value;
      }
    }
    for (const bool n : named)
      if (!n) TableLeavesAValueOut();
    return table;
  }
};
