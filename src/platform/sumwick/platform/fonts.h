#pragma once

// The faces the program carries, so Chinese never shows as boxes and the digits look the same
// on every machine: one place that knows their files and names, for the window, the picker,
// the parents' corner and the printed sheets. Their family names are fixed, so a font can
// name a face before it is loaded.

#include <QFont>
#include <QString>

namespace sumwick::platform {

enum class Carried {
    Chinese, // the program's own texts
    Digits,  // numbers on the window, on the first frame
    Names,   // the 6763 common characters, for names parents type: 2.7 MB, loaded only there
};

// The family name of a carried face.
QString carriedFamily(Carried face);
// Loads the face, once per process; later calls cost nothing (or wait for a load under way).
void loadCarried(Carried face);
// Reads fontconfig's configuration and caches on a worker, before QApplication is made.
void startFontconfig();
// Starts loading the face on a worker, so that it is ready by the time a first frame draws
// with it, while the window is built and shown. Call after the application object exists.
void preloadCarried(Carried face);

// A bold font of the carried face, then the face the window was designed with, sized in
// pixels as `points` at 96 dpi, so text fits its painted field whatever the screen's dpi.
// It only names the face: whoever shows it first loads it (the window's first frame needs
// only the digits).
QFont carriedBold(Carried face, const QString &designed, double points);
// The same at a size in pixels.
QFont carriedBoldPixels(Carried face, const QString &designed, int pixels);

// The desktop's own face first, then the usual Chinese faces, then the carried one for
// whatever they lack; scaled from the desktop's size. Loads the face.
QFont desktopFont(Carried face, qreal scale = 1.0);

} // namespace sumwick::platform
