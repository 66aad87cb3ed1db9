#include "c_text/crc16_text.h"

#include "c_text/c_fields.h"
#include "c_text/c_source_text.h"

#include <string>

void put_crc16_declaration(text_writer& out, std::string_view name)
{
    const std::string constant = std::string(name) + "_crc16";
    out.put("extern const uint16_t " + constant + ";\n");
    out.put("#define " + c_fields::macro_of(macro_prefix(name), c_fields::crc16) + " " + constant + "\n");
}

void put_crc16_definition(text_writer& out, std::string_view name, std::uint16_t crc)
{
    // In decimal, which no reader of the byte arrays' hex takes for a byte;
    // stored where the arrays are (AVR flash with the README's options), so
    // that a pair puts nothing into RAM.
    out.put("const uint16_t " + std::string(name) + "_crc16 " + std::string(c_fields::storage) + " = " +
            std::to_string(crc) + "u;\n");
}
