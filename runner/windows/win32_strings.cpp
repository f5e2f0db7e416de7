/*
 * Converts between UTF-16 and UTF-8, measuring first and then filling; empty or failed input gives
 * an empty string.
 */
#include "windows/win32_strings.h"

#include <windows.h>

namespace quillora {

std::string Win32Strings::WideToUtf8(const wchar_t* text) {
    if (!text || !*text) return {};
    // Length -1 counts the terminating null, so é measures 3 and ends as 2 bytes. Unpaired
    // surrogates make the call fail.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), size, nullptr, nullptr) == 0)
        return {};
    out.resize(static_cast<size_t>(size) - 1);  // without the terminating null
    return out;
}

std::wstring Win32Strings::Utf8ToWide(const std::string& text) {
    if (text.empty()) return {};
    // The explicit length leaves out the null, so nothing is trimmed afterwards.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

}  // namespace quillora
