#include "system/large_pages.h"

// Large pages on Windows need a privilege that ordinary users lack.
void prefer_large_pages(void*, std::size_t) {}
