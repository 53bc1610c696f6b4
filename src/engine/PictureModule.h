#pragma once

#include <QString>

namespace brx {

struct TSearchContext;
class IPhaseHost;

// The picture mode's decoders need Qt Gui, libjpeg and GraphicsMagick. They
// live in a module of their own (brx_pictures) that is loaded the first time
// a picture search needs it, so the other modes never load those libraries.
class PictureModule
{
public:
    using PhaseFn = void (*)(TSearchContext *, IPhaseHost *);

    // The loaded module, or nothing with the reason in error.
    static const PictureModule *instance(QString *error = nullptr);

    PhaseFn collectPictureData = nullptr; // "(1/2) Collecting data"
    PhaseFn groupPictures = nullptr; // "(2/2) Comparing"
};

} // namespace brx
