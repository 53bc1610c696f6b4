#include "engine/ScannedFile.h"

#include <QFile>

namespace brx {

QString TScannedRec::PathText() const
{
    return QFile::decodeName(PathBytes());
}

} // namespace brx
