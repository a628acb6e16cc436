/*
 * Reads and writes the missed-facts switch in a child's parents settings file, with the path given
 * by storage::DataPaths.
 */
#include "sumwick/history/history.h"

#include "sumwick/storage/datafiles.h"
#include "sumwick/storage/parentsettings.h"

namespace sumwick::history {

QString parentsPath(const QString &dataRoot, int child) {
    return storage::DataPaths{dataRoot, child}.parents();
}

bool readMissedFactsSwitch(const QString &path) {
    return storage::readParentSettings(path).missedFacts;
}

bool writeMissedFactsSwitch(const QString &path, bool on) {
    return storage::writeParentSwitch(path, &storage::ParentSettings::missedFacts, on);
}

} // namespace sumwick::history
