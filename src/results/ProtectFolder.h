#pragma once

#include <QStringList>

namespace brx {

class TResultList;

// Disables every row (visible or not) whose folder, lower-cased, is one of
// the protected folders or lies below one; a sibling folder whose name only
// begins with a protected folder's name is not protected. Rows are never
// re-enabled and keep their marks. The protected folders are lower-case
// paths, with or without a trailing "/". Returns the count disabled.
int ProtectFolder(TResultList &list, const QStringList &protectedFolders);

} // namespace brx
