#include "cli/s1dpack.h"
#include "system/output_file.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // An interrupt at any time removes a half-written output and ends with
    // the conventional status.
    install_interrupt_cleanup();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return run_s1dpack(args, {stdin, stdout, std::cerr});
}
