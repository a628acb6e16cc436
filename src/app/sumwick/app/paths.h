#pragma once

#include <QString>

namespace sumwick::app {

// Where the program's parts are. A build tree or a copied Windows folder keeps the browser and
// parents modules beside the executable and the data beside the program; an installed program
// finds the modules in its private library folder and keeps each user's data in that user's home.
struct ProgramLayout {
    QString programFolder;
    QString browserModule; // beside the executable unless only the private folder has it
    QString parentsModule; // the parents' corner, in the browser module's folder
    QString soundModule;   // in the browser module's folder
    QString reportModule;  // in the browser module's folder
    bool installed = false;
};

// privateLibDir is the module's folder relative to the executable's, as installed.
ProgramLayout findLayout(const QString &programFolder, const QString &privateLibDir);

// The layout of the running executable.
ProgramLayout currentLayout();

// The folder that holds inc/. Installed: always userFolder (never the system's program folder,
// even for root). Otherwise the program folder while it takes writes, else userFolder. With
// make, the folder it chooses is made (the window's start); without, nothing is made and the
// write bits decide (the command line, the look for a family before the first frame).
QString dataRoot(const ProgramLayout &layout, const QString &userFolder, bool make = true);

// The data root of the running program, for the window and for work without a window.
QString dataRoot(bool make = true);

} // namespace sumwick::app
