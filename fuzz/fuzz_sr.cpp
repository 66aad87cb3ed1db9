// The sigrok session reader (zip directory, stb's inflater, metadata,
// samples) and the bus checks under it on any bytes (fuzz_capture.h). Its
// memory stays within one entry (kMaxZipEntryBytes) however much an input
// states: fuzz.sh runs it under a malloc limit just above that.

#include "fuzz/fuzz_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_capture({data, size});
    return 0;
}
