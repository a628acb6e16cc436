#pragma once

#include <QString>

namespace sumwick::platform {

// Installs Qt's own Simplified Chinese texts (edit menus, file dialogs, standard buttons) from
// where Qt's library info says translations live, else from translations/ beside the
// program (a copied Windows folder). The path it loaded, empty when none was found: the
// program then goes on with Qt's English texts.
QString installQtTranslation();

} // namespace sumwick::platform
