/*
 * Chooses a paste shortcut by looking up a window's two class strings in fixed tables of terminal
 * names. Both strings are lowercased first, then compared whole with the entries, and a match on
 * either one is enough. A window that neither table lists falls through to Ctrl+V.
 */
#include "paste_chord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quillora {
namespace {

// Terminals that take only Shift+Insert (they bind no Ctrl+Shift+V by default).
constexpr std::array<std::string_view, 12> kShiftInsertTerminals = {
    "xterm", "uxterm", "rxvt", "urxvt", "rxvt-unicode", "st", "st-256color", "eterm", "aterm", "mlterm", "xvt", "9term"};

// Terminals whose paste keys are Ctrl+Shift+V.
constexpr std::array<std::string_view, 30> kCtrlShiftVTerminals = {
    "gnome-terminal", "gnome-terminal-server", "org.gnome.terminal", "kgx", "org.gnome.console",
    "ptyxis", "konsole", "org.kde.konsole", "yakuake", "xfce4-terminal",
    "terminator", "tilix", "com.gexperts.tilix", "mate-terminal", "lxterminal",
    "qterminal", "terminology", "sakura", "guake", "tilda",
    "kitty", "alacritty", "wezterm", "org.wezfurlong.wezterm", "foot",
    "footclient", "contour", "deepin-terminal", "io.elementary.terminal", "x-terminal-emulator"};

std::string lowered(const std::string& text) {
    std::string out = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a byte above 127 becomes where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

template <size_t N>
bool listed(const std::array<std::string_view, N>& names, const std::string& a, const std::string& b) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return n == a || n == b; });
}

}  // namespace

PasteChord::Keys PasteChord::forWindowClass(const std::string& instance, const std::string& className) {
    const std::string a = lowered(instance);
    const std::string b = lowered(className);
    // A class of "XTerm" arrives here as "xterm" and matches, so table entries must be written in
    // lowercase. This table is asked first and wins if the two strings match different tables.
    if (listed(kShiftInsertTerminals, a, b)) return Keys::shiftInsert;
    if (listed(kCtrlShiftVTerminals, a, b)) return Keys::ctrlShiftV;
    return Keys::ctrlV;
}

const char* PasteChord::name(Keys keys) {
    switch (keys) {
    case Keys::ctrlShiftV: return "Ctrl+Shift+V";
    case Keys::shiftInsert: return "Shift+Insert";
    case Keys::ctrlV: break;
    }
    return "Ctrl+V";
}

}  // namespace quillora
