#pragma once

#include <string>

namespace quillora {

// UTF-8 and UTF-16 conversions for Win32 calls. Text that cannot be converted (invalid
// UTF-16, a null pointer) gives an empty string.
class Win32Strings {
public:
    static std::string WideToUtf8(const wchar_t* text);
    static std::wstring Utf8ToWide(const std::string& text);
};

inline std::string WideToUtf8(const wchar_t* text) { return Win32Strings::WideToUtf8(text); }
inline std::wstring Utf8ToWide(const std::string& text) { return Win32Strings::Utf8ToWide(text); }

}  // namespace quillora
