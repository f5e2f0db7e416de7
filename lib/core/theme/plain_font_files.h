#pragma once

namespace quillora {

// Where a font is installed both as a plain TrueType/OpenType file and as a WOFF or WOFF2
// web copy (the icon font's package ships all three), the order of fontconfig's list
// decides which file Qt opens, and here it was the WOFF2 one: FreeType unpacks that
// whole on every open, about 8 ms for each thread that first draws an icon, against
// 0.05 ms for the plain file. Setting aside the web copies that have a plain twin makes
// Qt open the plain file; a font installed only as a web copy stays.
class PlainFontFiles {
public:
    // Before the first text is laid out: Qt reads fontconfig's list once, and a later
    // call changes nothing it has read. Returns how many web copies were set aside.
    static int preferOverWebCopies();
    // The same, done once in the process whoever asks first: the callers that open fonts
    // early share it, and fontconfig's list is walked once.
    static void preferOverWebCopiesOnce();
};

}  // namespace quillora
