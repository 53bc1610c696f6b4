#include "engine/Mp3Tags.h"

#include <QStringDecoder>
#include <QStringList>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/xingheader.h>

#include <sys/stat.h>

namespace brx {

namespace {

QString toQString(const TagLib::String &s)
{
    const std::string utf8 = s.to8Bit(true);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// ID3v1 has no declared encoding: taggers on Linux write UTF-8, older ones
// Latin-1. Text that is valid UTF-8 is taken as such.
class Id3v1Text final : public TagLib::ID3v1::StringHandler
{
public:
    TagLib::String parse(const TagLib::ByteVector &data) const override
    {
        const int end = data.find('\0');
        const TagLib::ByteVector text = end >= 0 ? data.mid(0, unsigned(end)) : data;
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
        if (!utf8.hasError())
            return TagLib::String(text, TagLib::String::UTF8);
        return TagLib::String(text, TagLib::String::Latin1);
    }
};

void useId3v1Text()
{
    // TagLib decodes ID3v1 while it opens a file, through one global handler.
    static const Id3v1Text handler;
    static const bool installed = [] {
        TagLib::ID3v1::Tag::setStringHandler(&handler);
        return true;
    }();
    Q_UNUSED(installed);
}

// All values of a text frame; several are joined by " / ".
QString frameText(const TagLib::ID3v2::Tag &tag, const char *id)
{
    const TagLib::ID3v2::FrameList &frames = tag.frameList(id);
    if (frames.isEmpty())
        return {};
    const TagLib::ID3v2::Frame *frame = frames.front();
    if (const auto *text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
        QStringList values;
        for (const TagLib::String &value : text->fieldList())
            values << toQString(value);
        return values.join(QLatin1String(" / "));
    }
    return toQString(frame->toString());
}

// The first value of TPE1.
QString leadArtist(const TagLib::ID3v2::Tag &tag)
{
    const TagLib::ID3v2::FrameList &frames = tag.frameList("TPE1");
    if (frames.isEmpty())
        return {};
    const TagLib::ID3v2::Frame *frame = frames.front();
    if (const auto *text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
        const TagLib::StringList values = text->fieldList();
        return values.isEmpty() ? QString() : toQString(values.front());
    }
    return toQString(frame->toString());
}

// The bit rate to show. A constant-bit-rate stream that starts with an "Info"
// frame (as encoders write it) would otherwise get the average over the whole
// stream, which its tags and padding inflate (192 shows as 194); its frame
// headers carry the true rate. Xing and VBRI streams keep the average.
int shownBitrate(TagLib::MPEG::File &file, const TagLib::MPEG::Properties &audio)
{
    const TagLib::MPEG::XingHeader *xing = audio.xingHeader();
    if (!xing || !xing->isValid() || xing->type() != TagLib::MPEG::XingHeader::Xing)
        return audio.bitrate();
    const long offset = file.firstFrameOffset();
    if (offset < 0)
        return audio.bitrate();
    const TagLib::MPEG::Header first(&file, offset, false);
    if (!first.isValid() || first.frameLength() <= 0 || first.bitrate() <= 0)
        return audio.bitrate();
    file.seek(offset);
    const TagLib::ByteVector frame = file.readBlock(static_cast<unsigned long>(first.frameLength()));
    return frame.find("Info") >= 0 ? first.bitrate() : audio.bitrate();
}

bool isRegularFile(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

TMp3TagReader::TMp3TagReader()
{
    useId3v1Text();
}

TMp3Tags TMp3TagReader::ReadTags(const QByteArray &path) const
{
    TMp3Tags tags;
    // Anything but a regular file (a FIFO would block the open) is not read.
    if (!isRegularFile(path))
        return tags;
    try {
        // Read only, so the file is never opened for writing.
        TagLib::FileStream stream(path.constData(), true);
        if (!stream.isOpen())
            return tags;
        TagLib::MPEG::File file(
            &stream, TagLib::ID3v2::FrameFactory::instance(), true, TagLib::AudioProperties::Average);
        try {
            // TagLib keeps empty tags of both kinds for every file: ask whether the file has one.
            if (const TagLib::ID3v2::Tag *v2 = file.hasID3v2Tag() ? file.ID3v2Tag(false) : nullptr) {
                tags.Album = frameText(*v2, "TALB");
                tags.Title = frameText(*v2, "TIT2");
                tags.Artist = leadArtist(*v2);
            }
            const TagLib::MPEG::Properties *audio = file.isValid() ? file.audioProperties() : nullptr;
            // No frame found gives a bit rate of 0: unknown.
            if (audio && audio->bitrate() > 0) {
                tags.Bitrate = shownBitrate(file, *audio);
                tags.TrackLength = audio->lengthInSeconds();
            }
        } catch (...) {
            // What was read stays.
        }
        if (!tags.hasText()) {
            if (const TagLib::ID3v1::Tag *v1 = file.hasID3v1Tag() ? file.ID3v1Tag(false) : nullptr) {
                tags.Artist = toQString(v1->artist());
                tags.Album = toQString(v1->album());
                tags.Title = toQString(v1->title());
                tags.Bitrate = -1;
                tags.TrackLength = -1;
            }
        }
    } catch (...) {
        // A file that cannot be read gives what was read before.
    }
    return tags;
}

QString TrimTag(const QString &text)
{
    const auto trimmed = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && trimmed(text[from]))
        ++from;
    while (to > from && trimmed(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace brx
