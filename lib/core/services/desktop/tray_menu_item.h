#pragma once

#include <QString>
#include <functional>

namespace quillora {

// One entry of the tray's context menu; separators carry no label and no action.
struct TrayMenuItem {
    enum class Kind { normal, checkBox, separator };
    Kind kind = Kind::normal;
    QString label;
    bool checked = false;
    std::function<void()> action;

    bool enabled() const { return kind != Kind::separator; }
};

}  // namespace quillora
