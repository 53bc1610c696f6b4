#pragma once

#include <QStringList>

namespace brx {

// The system folders of Linux that "Exclude program && system folder" leaves out.
QStringList SystemFolderList();

} // namespace brx
