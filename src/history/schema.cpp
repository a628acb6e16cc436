#include "schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <initializer_list>

namespace sumwick::history {

namespace {

// Version 1 had no practice column; rows of that time were all drawn questions.
const char *const createV1 = "CREATE TABLE answers ("
                             " id INTEGER PRIMARY KEY,"
                             " time TEXT NOT NULL,"
                             " kind INTEGER NOT NULL,"
                             " operand1 INTEGER NOT NULL,"
                             " operand2 INTEGER NOT NULL,"
                             " operand3 INTEGER,"
                             " answer TEXT,"
                             " outcome TEXT NOT NULL,"
                             " ms INTEGER NOT NULL,"
                             " number_range INTEGER NOT NULL,"
                             " time_limit INTEGER NOT NULL)";
const char *const addPracticeV2 =
    "ALTER TABLE answers ADD COLUMN practice INTEGER NOT NULL DEFAULT 0";
// Version 3 adds who answered and which place was blank; older rows were all the first
// child's, with the result asked for.
const char *const addChildV3 = "ALTER TABLE answers ADD COLUMN child INTEGER NOT NULL DEFAULT 1";
const char *const addBlankV3 = "ALTER TABLE answers ADD COLUMN blank INTEGER NOT NULL DEFAULT 0";

// Version 4 keeps the question as it was shown (its signs, ASCII, in order; older rows had the
// kind's sign in every gap), gives every row an id of its own that stays the same wherever the
// row is sent, and marks whether it has been sent.
const char *const addSignsV4 = "ALTER TABLE answers ADD COLUMN signs TEXT";
const char *const addUuidV4 = "ALTER TABLE answers ADD COLUMN uuid TEXT";
const char *const addSentV4 = "ALTER TABLE answers ADD COLUMN sent INTEGER NOT NULL DEFAULT 0";
const char *const fillUuidV4 =
    "UPDATE answers SET uuid = lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||"
    " substr(hex(randomblob(2)), 2) || '-' || substr('89ab', 1 + abs(random()) % 4, 1) ||"
    " substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))) WHERE uuid IS NULL";

// Version 5, for class mode: why the school's server refused a row (its SQLSTATE, a space,
// the server's words), and an index that finds the rows still to send or set aside without
// reading the whole history. sent: 0 waiting, 1 on the server, 2 refused, 3 refused and
// reported to the server.
const char *const addRefusalV5 = "ALTER TABLE answers ADD COLUMN refusal TEXT";
const char *const indexSentV5 = "CREATE INDEX answers_unsent ON answers (sent, id) WHERE sent <> 1";

// Version 6, for class mode: the teacher's assignment a question was drawn from, and an index
// on the ids of rows on the school's server (only those can come back from it), so rows
// pulled from there are added once. At home it stays empty.
const char *const addAssignmentV6 = "ALTER TABLE answers ADD COLUMN assignment INTEGER";
const char *const indexUuidV6 = "CREATE INDEX answers_sent_uuid ON answers (uuid) WHERE sent = 1";

// Version 7: the typing time (ms) the warm-up had measured when the answer was graded, so a
// replay and every figure grade it as the game did. NULL where none was measured.
const char *const addTypingV7 = "ALTER TABLE answers ADD COLUMN typing INTEGER";

// Version 8: what reads a question of the newer forms back: the second box's text (a
// remainder's), the form, the brackets and a compare's right side (ASCII, "12" or "9+3").
// All NULL for today's questions.
const char *const addAnswer2V8 = "ALTER TABLE answers ADD COLUMN answer2 TEXT";
const char *const addFormV8 = "ALTER TABLE answers ADD COLUMN form TEXT";
const char *const addBracketsV8 = "ALTER TABLE answers ADD COLUMN brackets TEXT";
const char *const addRightV8 = "ALTER TABLE answers ADD COLUMN right_side TEXT";

} // namespace

bool upgradeSchema(QSqlDatabase db, QSqlQuery &q, int *version) {
    const auto step = [&](std::initializer_list<const char *> sqls, int to) {
        if (!db.transaction())
            return false;
        bool ok = true;
        for (const char *sql : sqls)
            ok = ok && q.exec(QString::fromLatin1(sql));
        if (!ok || !q.exec(QStringLiteral("PRAGMA user_version=%1").arg(to)) || !db.commit()) {
            db.rollback();
            return false;
        }
        *version = to;
        return true;
    };
    if (*version < 1 && !step({createV1}, 1))
        return false;
    if (*version < 2 && !step({addPracticeV2}, 2))
        return false;
    if (*version < 3 && !step({addChildV3, addBlankV3}, 3))
        return false;
    if (*version < 4 && !step({addSignsV4, addUuidV4, addSentV4, fillUuidV4}, 4))
        return false;
    if (*version < 5 && !step({addRefusalV5, indexSentV5}, 5))
        return false;
    if (*version < 6 && !step({addAssignmentV6, indexUuidV6}, 6))
        return false;
    if (*version < 7 && !step({addTypingV7}, 7))
        return false;
    if (*version < 8 && !step({addAnswer2V8, addFormV8, addBracketsV8, addRightV8}, 8))
        return false;
    return true;
}

} // namespace sumwick::history
