// The VCD reader and the bus checks under it on any text (fuzz_capture.h).

#include "fuzz/fuzz_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A zip's "PK" would go to the session reader: fuzz_sr's.
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') return 0;
    check_capture({data, size});
    return 0;
}
