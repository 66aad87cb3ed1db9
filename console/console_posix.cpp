#include "console/console_input.h"
#include "console/std_streams.h"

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

// POSIX streams never translate line ends.
void set_binary_mode(std::FILE*) {}
