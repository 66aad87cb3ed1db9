#pragma once

#include "console/console_input.h"

#include <ostream>

/// Runs the whole dialogue: the banner, then the main menu until the user
/// quits or the input ends. Returns the exit status, 0.
int run_menu(console_input& console_in, std::ostream& console);
