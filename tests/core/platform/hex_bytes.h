/*
 * Converts between byte vectors and spaced hex text, so that expected and actual messages can be
 * compared as readable strings.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace quillora::test {

// "03 01 00 00 00" -> bytes; lets the tests spell wire vectors the way one reads them.
inline std::vector<uint8_t> hexBytes(const std::string& text) {
    std::vector<uint8_t> out;
    // Tokens are split at whitespace; one that does not start as hexadecimal makes std::stoul
    // throw.
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace quillora::test
