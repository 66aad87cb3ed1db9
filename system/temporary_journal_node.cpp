#include "system/temporary_journal.h"

#include <emscripten.h>

// To the descriptor that S1DPACK_JOURNAL_FD names, when the launcher set it
// (Node only: the page has no process); a launcher that is gone, a broken
// pipe, changes nothing for the run. The bytes go as they are, so a name
// in any encoding reaches the launcher whole.
// clang-format off
EM_JS(void, write_temporary_note, (const char* note, int size), {
    if (typeof process != 'object' || !process.env || !process.env.S1DPACK_JOURNAL_FD) return;
    try {
        require('fs').writeSync(Number(process.env.S1DPACK_JOURNAL_FD), HEAPU8.subarray(note, note + size));
    } catch (e) {
    }
});
// clang-format on

void note_temporary_file(const std::string& path, bool exists)
{
    const std::string note = (exists ? "+" : "-") + path + "\n";
    write_temporary_note(note.data(), static_cast<int>(note.size()));
}
