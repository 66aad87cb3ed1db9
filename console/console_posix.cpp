#include "console/console_input.h"

#include <termios.h>
#include <unistd.h>

bool stdin_is_terminal()
{
    return isatty(STDIN_FILENO) == 1;
}

void drop_stdin_typed_ahead()
{
    tcflush(STDIN_FILENO, TCIFLUSH);
}
