#pragma once

// The CRC-16 that every C pair carries of its decoded bytes.

#include "system/output_file.h"

#include <cstdint>
#include <string_view>

/// The header's PREFIX_CRC16 of the array `name`: the CRC-16 of its decoded
/// bytes (s1dpack_crc16_update of s1dpack/unpack.h), a constant NAME_crc16
/// that the source defines, so that a picture changed within its size
/// leaves the header as it was (and what includes it unbuilt).
void put_crc16_declaration(text_writer& out, std::string_view name);

/// The source's definition of that constant, in S1DPACK_STORAGE as the
/// arrays are (read with pgm_read_word where they lie in AVR flash).
void put_crc16_definition(text_writer& out, std::string_view name, std::uint16_t crc);
