#include "base/app_version.h"

QString app_version() { return QStringLiteral(NORVIX_VERSION); }
