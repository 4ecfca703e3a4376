// Copies of the few bytes a listing's texts mostly are: names, codes and
// counts of a few bytes each, copied by a few moves of fixed size
// (overlapping ones for the sizes between) rather than a call.
#ifndef JX_MAIN_SMALLCOPY_H
#define JX_MAIN_SMALLCOPY_H

#include <cstddef>
#include <cstring>

// Count bytes from From to To (which do not overlap).
inline void SmallCopy(char* To, const char* From, size_t Count) {
  if (Count >= 8 && Count <= 16) {
    std::memcpy(To, From, 8);
    std::memcpy(To + Count - 8, From + Count - 8, 8);
  } else if (Count >= 4 && Count < 8) {
    std::memcpy(To, From, 4);
    std::memcpy(To + Count - 4, From + Count - 4, 4);
  } else if (Count > 0 && Count < 4) {
    To[0] = From[0];
    To[Count / 2] = From[Count / 2];
    To[Count - 1] = From[Count - 1];
  } else if (Count != 0) {
    std::memcpy(To, From, Count);
  }
}

#endif  // JX_MAIN_SMALLCOPY_H
