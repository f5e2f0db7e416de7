#pragma once

#include <QList>

#include "app/navigation/route_definition.h"
#include "core/widgets/routes.h"

namespace quillora {

// Every screen the application can navigate to. Adding a screen is one line in
// route_table.cpp.
class RouteTable {
public:
    static const QList<RouteDefinition>& standard();
};

}  // namespace quillora
