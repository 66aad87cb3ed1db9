#include "system/temporary_journal.h"

// Native programs remove their temporary files themselves, in their
// interrupt handlers (output_posix.cpp, output_win32.cpp).
void note_temporary_file(const std::string&, bool) {}
