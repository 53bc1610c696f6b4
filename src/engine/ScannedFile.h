#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace brx {

enum TScannedKind : uint8_t { kindData = 0, kindTag = 1, kindPic = 2 };

// A record of kind T for the file folder + name.
template <typename T> std::unique_ptr<T> makeScanned(QByteArrayView folder, QByteArrayView name = {});

// The common head of every scanned-file record.
//
// A search holds one record per accepted file, hundreds of thousands of
// them, so a record and its path are one block of memory: the path's bytes
// follow the record. Records are made by makeScanned and freed by delete.
struct TScannedRec
{
    virtual ~TScannedRec() = default;

    // The folder as walked plus the file name, in the file system's own
    // encoding, so the file opens whatever bytes its name holds. Valid for
    // the life of the record.
    QByteArrayView Path() const
    {
        return { reinterpret_cast<const char *>(this) + m_pathOffset, m_pathSize };
    }
    // The path with its terminating NUL, for system calls.
    const char *PathBytes() const { return reinterpret_cast<const char *>(this) + m_pathOffset; }
    // The path as text.
    QString PathText() const;

    int64_t Size = 0; // bytes
    uint32_t FileDate = 0; // DOS date-time, local time
    int32_t Index = 0; // order of acceptance in this search, from 0
    // The physical file the scan found; a file opened later must still be it.
    uint64_t Device = 0;
    uint64_t Inode = 0;
    // The modification and status-change times the scan found, in
    // nanoseconds: with Device, Inode and Size they tell whether digests kept
    // from an earlier search still describe the file, and whether a file
    // action still meets the file the search saw.
    int64_t ModifyNs = 0;
    int64_t ChangeNs = 0;
    // True unless the scan recorded a physical file and the path now leads to
    // another file, to none, or to one of another size. Records made without
    // a scan (Device and Inode 0) are taken as they are.
    bool StillRecordedFile() const;

private:
    uint32_t m_pathSize = 0;
    uint16_t m_pathOffset = 0;

public:
    uint8_t Kind = kindData;

    static void *operator new(std::size_t size, std::size_t extra) { return ::operator new(size + extra); }
    static void operator delete(void *p, std::size_t) noexcept { ::operator delete(p); }
    static void operator delete(void *p) noexcept { ::operator delete(p); }

protected:
    explicit TScannedRec(uint8_t kind)
        : Kind(kind)
    {
    }

private:
    template <typename T> friend std::unique_ptr<T> makeScanned(QByteArrayView folder, QByteArrayView name);
};

// Modes 0 and 3.
struct dataTp final : TScannedRec
{
    dataTp()
        : TScannedRec(kindData)
    {
    }
    int32_t Crc = -1; // CRC-32 of the whole file, or -1
    // The class of identical content of a file up to the size that gets a
    // CRC, -1 when it matches no other file. It fills the record's padding.
    int32_t ContentClass = -1;
};

// Mode 1: filled from the file's tags.
struct TNodeTagRec final : TScannedRec
{
    TNodeTagRec()
        : TScannedRec(kindTag)
    {
    }
    QString Artist;
    QString Title;
    QString Album;
    int32_t Bitrate = 0; // kbit/s, -1 when the file gives none
    int32_t TrackLength = 0; // seconds, -1 when the file gives none
};

// Mode 2: filled from the picture's contents.
struct TPicRec final : TScannedRec
{
    TPicRec()
        : TScannedRec(kindPic)
    {
        Signature.fill(0.0);
    }
    std::array<double, 256> Signature; // index = block row * 16 + block column
    int32_t PicWidth = 0;
    int32_t PicHeight = 0;
};

template <typename T> std::unique_ptr<T> makeScanned(QByteArrayView folder, QByteArrayView name)
{
    static_assert(sizeof(T) < 65536);
    const std::size_t size = std::size_t(folder.size() + name.size());
    T *rec = new (size + 1) T();
    char *path = reinterpret_cast<char *>(rec) + sizeof(T);
    std::copy(folder.begin(), folder.end(), path);
    std::copy(name.begin(), name.end(), path + folder.size());
    path[size] = '\0';
    rec->m_pathOffset = uint16_t(sizeof(T));
    rec->m_pathSize = uint32_t(size);
    return std::unique_ptr<T>(rec);
}

using ScannedRecPtr = std::unique_ptr<TScannedRec>;
// ScannedFiles, CandidateFiles and the work lists of the phases.
using TScannedList = std::vector<ScannedRecPtr>;

} // namespace brx
