/*
 * Turns a record's path into text, and checks whether that path still leads to the file the scan
 * recorded.
 */
#include "engine/ScannedFile.h"
#include "config/PathText.h"
#include "engine/FileIdentity.h"

#include <QFile>

namespace brx {

QString TScannedRec::PathText() const
{
    return PathToText(Path());
}

bool TScannedRec::StillRecordedFile() const
{
    const TFileIdentity recorded { Device, Inode, Size, 0 };
    // A record whose identity knowsFile rejects passes without being checked.
    return !recorded.knowsFile() || IsRecordedFile(Path(), recorded);
}

} // namespace brx
