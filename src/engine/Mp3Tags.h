#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace brx {

// What the tags and the audio stream of an MP3 file say.
struct TMp3Tags
{
    QString Artist;
    QString Title;
    QString Album;
    int32_t Bitrate = -1; // kbit/s, -1 unknown
    int32_t TrackLength = -1; // whole seconds, -1 unknown

    bool hasText() const { return !Artist.isEmpty() || !Title.isEmpty() || !Album.isEmpty(); }
};

// Reads the tags of one file. Implementations never throw and never fail as a
// whole: what cannot be read stays empty or -1.
class IMp3TagReader
{
public:
    virtual ~IMp3TagReader() = default;
    // path: in the file system's encoding.
    virtual TMp3Tags ReadTags(const QByteArray &path) const = 0;
};

// TagLib: album (TALB), title (TIT2) and lead artist (first value of TPE1) of
// the ID3v2 tag, bit rate and length of the MPEG audio stream; when the ID3v2
// tag gives none of the three texts, artist, album and title of the ID3v1 tag
// instead, and then bit rate and length unknown. ID3v1 texts are read as
// UTF-8, or as Latin-1 when they are not valid UTF-8. The file is opened read
// only, only when it is a regular file, and closed before returning.
class TMp3TagReader final : public IMp3TagReader
{
public:
    TMp3TagReader();
    TMp3Tags ReadTags(const QByteArray &path) const override;
};

// Drops leading and trailing white space and control characters.
QString TrimTag(const QString &text);

} // namespace brx
