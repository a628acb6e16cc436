#pragma once

// The history file's layout, version by version (PRAGMA user_version): how a file of any
// earlier version is brought up to Store::schemaVersion.

class QSqlDatabase;
class QSqlQuery;

namespace sumwick::history {

// Brings the file to the current layout in one transaction per step; *version follows each
// step that is committed. False, with the error in q, when a step fails.
bool upgradeSchema(QSqlDatabase db, QSqlQuery &q, int *version);

} // namespace sumwick::history
