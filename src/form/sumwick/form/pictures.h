#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace sumwick::form {

// Starts decoding the named pictures on a worker thread, so that the window can build its
// controls meanwhile and its first frame does not wait for the decoders. Call once, after
// the application object exists. devicePixelRatio picks the @2x pictures above 1.
void preloadPictures(const QStringList &names, qreal devicePixelRatio);

// A preloaded picture, handed over once (waiting for the worker if it is not done yet);
// a null image when the name was not preloaded.
QImage takePreloaded(const QString &name);

// A JPEG file's pixels as a Format_RGB32 image; a null image if it cannot be read.
QImage decodeJpeg(const QByteArray &data);

// The picture ":/pictures/<name>.png" (or .jpg), the @2x one on high-DPI screens.
QImage decodePicture(const QString &name, qreal devicePixelRatio);

} // namespace sumwick::form
