#include "cli/s1dpack.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return run_s1dpack(args, {stdin, stdout, std::cerr});
}
