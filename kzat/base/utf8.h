// UTF-8 as the script files hold it. A file is UTF-8 when it is valid UTF-8
// as a whole (the text buffer and the driver ask), and the typesetter decodes
// its characters; what a character draws is the character table's business
// (kzat/text/charset.h).
//
// utf8_decode(s, i, u): the character at byte i into u; returns its length in
//   bytes, 0 when no valid sequence starts there (overlong forms, surrogates
//   and values beyond Unicode are none).
// utf8_prefix(bytes): how many bytes from the start are whole characters (all
//   of them when bytes is valid UTF-8).
// utf8_valid(bytes): whether bytes are valid UTF-8 (ASCII is).
// utf8_encode(u): character u written in UTF-8 (for the messages).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

size_t utf8_decode(const std::string &s, size_t i, uint32_t &u);
size_t utf8_prefix(const std::string &bytes);
bool utf8_valid(const std::string &bytes);
std::string utf8_encode(uint32_t u);
