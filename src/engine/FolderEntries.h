#pragma once

#include "engine/NodeDataSearch.h"

#include <QString>
#include <QStringList>

namespace brx {

// What "All Supported Types" scans in the MP3 mode.
inline const QString Mp3FilePattern = QStringLiteral("*.MP3;");

// What "All Supported Types" scans in the picture mode: every type its decoders read.
inline const QString PictureFilePattern = QStringLiteral(
    "*.BMP;*.RLE;*.DIB;*.JPG;*.JPEG;*.JPE;*.PNG;*.GIF;*.ICO;*.TIF;*.TIFF;*.TGA;*.VST;*.ICB;*.VDA;*.WIN;"
    "*.PSD;*.PDD;*.PSP;*.FAX;*.BW;*.RGB;*.RGBA;*.SGI;*.SCR;*.RLA;*.RPF;*.CEL;*.PIC;*.PCX;*.PCC;*.PCD;"
    "*.PPM;*.PGM;*.PBM;*.CUT;*.PAL;");

// One folder entry per checked folder, in the given (folder-tree) order.
// With allSupportedTypes every file is scanned in the true-duplicate and
// similar-name modes, and the mode's own pattern in the MP3 and picture
// modes; otherwise the whole patternText is the entry's type list.
TNodeDataSearchList BuildFolderEntries(
    const QStringList &folders, quint8 mode, bool allSupportedTypes, const QString &patternText);

} // namespace brx
