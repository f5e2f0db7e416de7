#pragma once

#include <QString>
#include <span>

namespace quillora {

// A QML file made a type of the module "Quillora": the type's name and its file.
struct QmlView {
    const char* name;
    const char* file;
};

// Registers a feature's views, each as version 1.0 of the module "Quillora". Callers keep
// their own once-only guard, since they register C++ types beside the views.
class QmlViewRegistry {
public:
    // Each view's file is `folder` (a qrc: address ending in '/', or empty when the files
    // are whole addresses) followed by the view's file.
    static void registerViews(const QString& folder, std::span<const QmlView> views);
};

}  // namespace quillora
