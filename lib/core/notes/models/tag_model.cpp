/*
 * Reads the colour text as stored; a "#" in it gives the default.
 */
#include "core/notes/models/tag_model.h"

#include "core/notes/models/argb_color.h"

namespace quillora {

quint32 TagModel::colorValue() const { return ArgbColor::parse(color, color, QStringLiteral("Tag")); }

}  // namespace quillora
