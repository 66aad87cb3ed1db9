#include "app/menu.h"
#include "console/console_input.h"

#include <iostream>

int main()
{
    // Only a real console can have input typed ahead beyond the current line.
    console_input console_in(std::cin, std::cout, stdin_is_terminal() ? drop_stdin_typed_ahead : nullptr);
    return run_menu(console_in, std::cout);
}
