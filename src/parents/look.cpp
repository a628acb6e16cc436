#include "sumwick/parents/look.h"

#include "sumwick/form/fonts.h"

namespace sumwick::parents {

QFont readingFont(qreal scale) {
    return form::desktopFont(form::Carried::Chinese, scale);
}

} // namespace sumwick::parents
