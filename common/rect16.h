// A rectangle as the 16-bit capture driver passes it: four signed 16-bit edges.
#pragma once

#include <cstddef>
#include <cstdint>

struct __attribute__((packed)) Rect16 {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

static_assert(sizeof(Rect16) == 8);
static_assert(offsetof(Rect16, left) == 0);
static_assert(offsetof(Rect16, top) == 2);
static_assert(offsetof(Rect16, right) == 4);
static_assert(offsetof(Rect16, bottom) == 6);
