#pragma once

// Why stb_image last failed on this thread, as far as the readers act on it.
// stb keeps its reason per thread; its text is never shown.

/// Forgets the reason of stb's last failure on this thread: call it just
/// before the stb call whose failure is to be told.
void forget_stb_failure();

/// True when stb's failure since forget_stb_failure was memory it could not
/// get. Its inflater gives up without a reason when its first buffer cannot
/// be had; the readers inflate the same data before, so that is counted here.
bool stb_ran_out_of_memory();
