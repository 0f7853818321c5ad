// Splitting a command tail into words.
#include "platform/words.h"

#include "platform/backend.h"

int CountWordsIn(const uint8_t* tail, int n) {
  int count = 0;
  for (int i = 0; i < n; i++)
    if (tail[i] > 32 && (i == 0 || tail[i - 1] <= 32)) count++;
  return count;
}

bool FindWordIn(const uint8_t* tail, int n, int k, int* start, int* len) {
  int count = 0;
  for (int i = 0; i < n; i++) {
    if (tail[i] > 32 && (i == 0 || tail[i - 1] <= 32) && ++count == k) {
      int j = i;
      while (j < n && tail[j] > 32) j++;
      *start = i;
      *len = j - i;
      return true;
    }
  }
  return false;
}

// The pieces of the tail join with a blank, so a word never spans two of
// them and each piece splits on its own.
int WordCount() {
  int count = 0;
  const uint8_t* piece = nullptr;
  for (int k = 0, n; (n = CommandTailPiece(k, &piece)) >= 0; k++) count += CountWordsIn(piece, n);
  return count;
}

bool Word(int i, Str255& out, int most) {
  StrClear(out);
  const uint8_t* piece = nullptr;
  for (int k = 0, n; i > 0 && (n = CommandTailPiece(k, &piece)) >= 0; k++) {
    int start = 0, len = 0;
    if (FindWordIn(piece, n, i, &start, &len))
      return SystemToCp437(reinterpret_cast<const char*>(piece + start), len, out, most);
    i -= CountWordsIn(piece, n);
  }
  return true;
}

bool EmptyWordGiven() {
  if (!SysPiecesAreArguments()) return false;
  const uint8_t* piece = nullptr;
  for (int k = 0, n; (n = CommandTailPiece(k, &piece)) >= 0; k++)
    if (CountWordsIn(piece, n) == 0) return true;
  return false;
}
