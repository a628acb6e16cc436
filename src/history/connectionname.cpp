#include "sumwick/history/connectionname.h"

#include <QAtomicInt>

namespace sumwick::history {

QString newConnectionName(QStringView role) {
    static QAtomicInt next;
    // The parents' module carries a copy of this library with a counter of its own: the
    // counter's address keeps the names of the two copies apart in Qt's one list.
    return QStringLiteral("sumwick-%1-%2-%3")
        .arg(role)
        .arg(quintptr(&next), 0, 16)
        .arg(next.fetchAndAddRelaxed(1));
}

} // namespace sumwick::history
