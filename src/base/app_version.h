#pragma once

#include <QString>

// The version of Norvix, "10.0": the version the build gives the project.
QString app_version();
