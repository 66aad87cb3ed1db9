#include "console/console_input.h"
#include "console/std_streams.h"

#include <fcntl.h>
#include <io.h>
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

void set_binary_mode(std::FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}
