#pragma once

#include "engine/pictures/PictureDecoders.h"

#include <QImage>

#include <array>

namespace brx {

struct TPicRec;

// The 256-value brightness signature of a picture.
using TPictureSignature = std::array<double, 256>;

// The constants of the signature.
inline constexpr int PicWorkSize = 256; // the work bitmap is PicWorkSize x PicWorkSize pixels
inline constexpr int PicGreyRed = 61; // grey weights, summing to 256
inline constexpr int PicGreyGreen = 174;
inline constexpr int PicGreyBlue = 21;
inline constexpr int PicDarkThreshold = 75; // grey values below are dark
inline constexpr int PicBrightenStep = 75; // added to every grey value of a dark picture
inline constexpr double PicBrightShare = 0.5;
inline constexpr int PicGrid = 16; // blocks per row and per column
inline constexpr int PicBlockSize = PicWorkSize / PicGrid;

// The picture drawn stretched over the 256 x 256 work bitmap, 24 bits per
// pixel: transparent parts show black, the stretch averages the pixels it
// covers.
QImage DrawWorkBitmap(const QImage &picture);

// The signature of a work bitmap of 256 x 256 pixels: grey values, dark
// pictures brightened, the square roots of the block sums, normalised to a
// sum of 1.
TPictureSignature SignatureOfWorkBitmap(const QImage &work);

// The signature of a picture of any size: drawn, then measured.
TPictureSignature PictureSignature(const QImage &picture);

// Fills the picture data of one record from its file: the dimension and,
// with withSignature, the signature. False when the file cannot be read or
// decoded (failure, if given, says which); the record then takes no further part.
bool CollectPictureData(TPicRec &rec, bool withSignature, TPictureFailure *failure = nullptr);

} // namespace brx
