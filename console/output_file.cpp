#include "console/output_file.h"

#include "console/console_texts.h"

std::FILE* open_text_file(std::ostream& console, const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr) console << console_texts::open_failed;
    return file;
}

bool close_text_file(std::ostream& console, std::FILE* file, const std::string& name, bool written)
{
    // fclose writes what stdio still buffers, so its result counts too.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    std::remove(name.c_str());
    console << console_texts::write_failed;
    return false;
}
