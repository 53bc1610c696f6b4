// The entry points of the picture module, looked up by name when it is loaded.
#include "engine/pictures/PicturePhases.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT void brx_collectPictureData(brx::TSearchContext *ctx, brx::IPhaseHost *host)
{
    brx::PhaseCollectPictureData(*ctx, *host);
}

Q_DECL_EXPORT void brx_groupPictures(brx::TSearchContext *ctx, brx::IPhaseHost *host)
{
    brx::PhaseGroupPictures(*ctx, *host);
}
}
