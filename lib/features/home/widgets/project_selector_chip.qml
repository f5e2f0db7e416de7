import QtQuick
import Quillora

// The header's chip naming the list shown ("Notes" for all of them) with its count;
// highlighted while a project or pseudo list is chosen. A tap opens the projects page.
ProjectChip {
    objectName: "projectSelectorChip"
    property var projectId
    property string projectName
    property string projectIcon
    property int noteCount: 0
    name: projectName.length > 0 ? projectName : l10n.t.allNotes
    emoji: projectIcon
    count: noteCount
    highlighted: projectId !== undefined && projectId !== null && projectId !== ""
    showArrow: true
}
