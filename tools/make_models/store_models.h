#pragma once

#include "model/document.h"

#include <QString>
#include <utility>
#include <vector>

// The models of the template store: complete care labels of three fictional
// stores (Aurora, Bem-te-vi, Litoral), each laid out with the program's own
// items and centring.
namespace store_models {

// Every model with its file name, in a fixed order. Throws NvxError when a
// symbol file that a model names is missing from the source Assets.
std::vector<std::pair<QString, Document>> build();

// Writes every model into `folder` (created when missing) with the project
// file writer and returns the paths written. Throws NvxError on failure.
QStringList write_all(const QString &folder);

} // namespace store_models
