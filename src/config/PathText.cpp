/*
 * Converts between raw file-name bytes and QString text without losing any byte. PathToText first
 * tries a strict UTF-8 decode and walks the bytes one by one only when that fails, keeping each
 * valid sequence and turning each stray byte b into the unit U+DC00+b. TextToPath, HasRawBytes and
 * DisplayText all treat a unit in U+DC80..U+DCFF as a raw byte unless a high surrogate comes just
 * before it.
 */
#include "config/PathText.h"

#include <QStringDecoder>

namespace brx {

namespace {

constexpr char16_t kRawBase = 0xDC00; // + the byte, for bytes 0x80..0xFF

bool isRawUnit(char16_t c)
{
    // Only bytes 0x80..0xFF ever become raw units, because any byte below 0x80 is valid ASCII on
    // its own.
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at data[i], or 0.
int validSequence(const unsigned char *data, qsizetype size, qsizetype i, char32_t &code)
{
    const unsigned char lead = data[i];
    int length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, so each of its bytes becomes a raw
    // unit.
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char c = data[i + k];
        if ((c & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values beyond U+10FFFF and encoded
    // surrogates, so valid input never yields a raw unit.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString PathToText(QByteArrayView bytes)
{
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict.decode(bytes);
    if (!strict.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = validSequence(data, bytes.size(), i, code);
        if (length == 0) {
            text += QChar(char16_t(kRawBase + data[i]));
            ++i;
            continue;
        }
        // F0 9F 98 80 gives 0x1F600, which is written as the pair D83D DE00.
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

QByteArray TextToPath(QStringView text)
{
    if (!HasRawBytes(text))
        return text.toUtf8();
    QByteArray bytes;
    // One UTF-16 unit never needs more than three UTF-8 bytes.
    bytes.reserve(text.size() * 3);
    qsizetype run = 0; // start of the text not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A real pair's low half can fall in the raw range: U+1F480 is D83D DC80.
        const bool paired = i > 0 && QChar::isHighSurrogate(text[i - 1].unicode());
        if (isRawUnit(c) && !paired) {
            bytes += text.sliced(run, i - run).toUtf8();
            // U+DCFF & 0xFF gives back the byte 0xFF.
            bytes += char(c & 0xFF);
            run = i + 1;
        }
    }
    bytes += text.sliced(run).toUtf8();
    return bytes;
}

bool HasRawBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isRawUnit(c) && !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())))
            return true;
    }
    return false;
}

QString DisplayText(QStringView text)
{
    QString shown = text.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        if (isRawUnit(c) && !(i > 0 && QChar::isHighSurrogate(shown[i - 1].unicode())))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace brx
