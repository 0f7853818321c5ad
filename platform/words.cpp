// Splitting a command tail into words.
#include "platform/words.h"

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
