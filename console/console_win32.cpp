#include "console/console_input.h"

#include <windows.h>

namespace {

HANDLE stdin_handle()
{
    return GetStdHandle(STD_INPUT_HANDLE);
}

}  // namespace

bool stdin_is_terminal()
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a real console, not on a pipe or file.
    return GetConsoleMode(stdin_handle(), &mode) != 0;
}

void drop_stdin_typed_ahead()
{
    FlushConsoleInputBuffer(stdin_handle());
}
