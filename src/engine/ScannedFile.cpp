#include "engine/ScannedFile.h"
#include "config/PathText.h"

#include <QFile>

namespace brx {

QString TScannedRec::PathText() const
{
    return PathToText(Path());
}

} // namespace brx
