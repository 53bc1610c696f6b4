#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace brx {

enum TScannedKind : uint8_t { kindData = 0, kindTag = 1, kindPic = 2 };

// The common head of every scanned-file record.
struct TScannedRec
{
    virtual ~TScannedRec() = default;

    // Kind sits last so the kinds' own fields can share its padding: a search
    // of a million files holds a million of these.
    // The folder as walked plus the file name, in the file system's own
    // encoding: it opens the file whatever bytes the name holds, and takes
    // half the memory of a UTF-16 text.
    QByteArray Path;
    int64_t Size = 0;      // bytes
    uint32_t FileDate = 0; // DOS date-time, local time
    int32_t Index = 0;     // order of acceptance in this search, from 0
    uint8_t Kind = kindData;

    QString PathText() const { return QFile::decodeName(Path); }

protected:
    explicit TScannedRec(uint8_t kind) : Kind(kind) {}
};

// Modes 0 and 3.
struct dataTp final : TScannedRec
{
    dataTp() : TScannedRec(kindData) {}
    int32_t Crc = -1; // CRC-32 of the whole file, or -1
};

// Mode 1: filled from the file's tags.
struct TNodeTagRec final : TScannedRec
{
    TNodeTagRec() : TScannedRec(kindTag) {}
    QString Artist;
    QString Title;
    QString Album;
    int32_t Bitrate = 0;     // kbit/s, -1 when the file gives none
    int32_t TrackLength = 0; // seconds, -1 when the file gives none
};

// Mode 2: filled from the picture's contents.
struct TPicRec final : TScannedRec
{
    TPicRec() : TScannedRec(kindPic) { Signature.fill(0.0); }
    std::array<double, 256> Signature; // index = block row * 16 + block column
    int32_t PicWidth = 0;
    int32_t PicHeight = 0;
};

using ScannedRecPtr = std::unique_ptr<TScannedRec>;
// ScannedFiles, CandidateFiles and the work lists of the phases.
using TScannedList = std::vector<ScannedRecPtr>;

} // namespace brx
