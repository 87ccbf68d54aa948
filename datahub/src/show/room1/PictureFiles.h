#pragma once

// Pictures that the room server names in its catalogues (gifts, cars) and
// that are fetched from the image host into the install folder's
// "skin/gift/". The local file name is the download's own safe base name of
// the picture's address (commonutil::downloadFileName), so the file that a
// download writes and the file that a reader looks up are always the same
// one, and no name from the server reaches outside the folder.

#include "managers/PictureDownloads.h"

#include <QString>

namespace room1::detail {

// The folder of the room's pictures: the install folder + "/skin/gift/".
QString roomPictureFolder();

// The local path of a picture named by the server; empty when the name gives
// no safe file name. A picture that is not on disk yet is added to `missing`
// (for the room's download thread); nothing is downloaded here.
QString roomPicturePath(const QString& pictureName, const QString& folder,
                        datahub::detail::PictureBatch& missing);

} // namespace room1::detail
