#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace brx {

// File names are bytes; the program shows and compares them as text. Valid
// UTF-8 becomes its characters. Every byte that is not part of valid UTF-8
// becomes one of the code units U+DC80..U+DCFF, which no valid UTF-8 yields,
// so two different names never become the same text and the text turns back
// into the very same bytes.
QString PathToText(QByteArrayView bytes);
// The bytes of a text made by PathToText, for system calls and raw output.
QByteArray TextToPath(QStringView text);
// True when the text holds bytes that are not valid UTF-8.
bool HasRawBytes(QStringView text);
// The text with every such byte shown as U+FFFD, for output that must be
// valid UTF-8.
QString DisplayText(QStringView text);

} // namespace brx
