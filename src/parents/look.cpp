#include "sumwick/parents/look.h"

#include "sumwick/platform/fonts.h"

namespace sumwick::parents {

QFont readingFont(qreal scale) {
    return platform::desktopFont(platform::Carried::Chinese, scale);
}

} // namespace sumwick::parents
