#include "app/menu.h"
#include "console/console_input.h"
#include "system/output_file.h"

#include <iostream>

int main()
{
    // From the start, so that an interrupt ends the tool with the same status
    // whether or not a file is being written.
    install_interrupt_cleanup();
    // Only a real console can have input typed ahead beyond the current line,
    // or have its input ended by an interrupt.
    const bool terminal = stdin_is_terminal();
    console_input console_in(std::cin, std::cout, terminal ? drop_stdin_typed_ahead : nullptr,
                             terminal ? settle_pending_interrupt : nullptr);
    return run_menu(console_in, std::cout);
}
